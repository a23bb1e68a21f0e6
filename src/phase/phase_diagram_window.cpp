#include "phase/phase_diagram_window.h"

#include "foundation/numtext.h"
#include "phase/transition_chooser.h"
#include "widgets/error_report.h"
#include "widgets/file_dialogs.h"
#include "widgets/keypad.h"
#include "widgets/qtext.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace termika {
namespace {
int DiagramCount = 0; // diagram windows created in this run
} // namespace

PhaseDiagramWindow::PhaseDiagramWindow(TransitionChooser* chooser, const StartupSettings& settings, QWidget* parent)
    : QWidget(parent)
    , chooser_(chooser)
    , settings_(settings)
    , runner_(*this, [this](std::function<void()> task) {
        // From the worker: queued to this window's thread, dropped if the window is gone.
        QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
    })
{
    ++DiagramCount;
    setWindowTitle(QStringLiteral("Диаграмма ") + QString::number(DiagramCount));
    setFixedSize(569, 440);

    Chart = new QCustomPlot(this);
    Chart->setGeometry(0, 0, 569, 300);
    Chart->legend->setVisible(false);
    Chart->axisRect()->setBackground(QColor(255, 255, 128));
    Chart->xAxis->setRange(0, 1);
    auto fixed = QSharedPointer<QCPAxisTickerFixed>::create();
    fixed->setTickStep(0.1);
    Chart->xAxis->setTicker(fixed);
    Chart->plotLayout()->insertRow(0);
    Title = new QCPTextElement(Chart, QString(), QFont(font().family(), 10, QFont::Bold));
    Chart->plotLayout()->addElement(0, 0, Title);
    FirstCurve = Chart->addGraph();
    SecondCurve = Chart->addGraph();
    FirstCurve->setPen(QPen(Qt::black, 2));
    SecondCurve->setPen(QPen(Qt::blue, 2));
    EmptyReason = new QCPItemText(Chart);
    EmptyReason->position->setType(QCPItemPosition::ptAxisRectRatio);
    EmptyReason->position->setCoords(0.5, 0.5);
    EmptyReason->setPositionAlignment(Qt::AlignCenter);
    EmptyReason->setTextAlignment(Qt::AlignCenter);
    EmptyReason->setClipToAxisRect(false);
    EmptyReason->setVisible(false);

    ComponentTabs = new QTabWidget(this);
    ComponentTabs->setGeometry(4, 304, 286, 132);
    for (int page = 0; page < 2; ++page) {
        auto* w = new QWidget;
        auto* grid = new QGridLayout(w);
        grid->addWidget(new QLabel(QStringLiteral("Фаза 1")), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Фаза 2")), 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("Конст. A")), 1, 0);
        grid->addWidget(new QLabel(QStringLiteral("Конст. B")), 2, 0);
        for (int k = 0; k < 4; ++k) {
            QLineEdit*& e = ConstantEdits[page * 4 + k];
            e = new QLineEdit(QStringLiteral("0"));
            e->setEnabled(false); // the ideal model at start reads no constants
            new KeypadField(e);
            grid->addWidget(e, 1 + k % 2, 1 + k / 2); // A1, B1 under "Фаза 1", A2, B2 under "Фаза 2"
            connect(e, &QLineEdit::textChanged, this, [this] { Restart(); });
        }
        ComponentTabs->addTab(w, page == 0 ? QStringLiteral("Вещество 1") : QStringLiteral("Вещество 2"));
    }
    auto* tip = new QGroupBox(QStringLiteral(" Тип диаграммы "), this);
    tip->setGeometry(296, 304, 120, 70);
    Cigar = new QRadioButton(QStringLiteral("Сигара"), tip);
    Cigar->setGeometry(8, 20, 108, 20);
    EutecticKind = new QRadioButton(QStringLiteral("Эвтектика"), tip);
    EutecticKind->setGeometry(8, 42, 108, 20);
    Cigar->setChecked(true);
    auto* model = new QGroupBox(QStringLiteral(" Модель "), this);
    model->setGeometry(296, 376, 268, 60);
    Ideal = new QRadioButton(QStringLiteral("совершенные растворы"), model);
    Ideal->setGeometry(8, 18, 240, 18);
    Quasi = new QRadioButton(QStringLiteral("квазирегулярные растворы"), model);
    Quasi->setGeometry(8, 38, 240, 18);
    Ideal->setChecked(true);
    PrintButton = new QPushButton(QStringLiteral("Печать"), this);
    PrintButton->setGeometry(422, 306, 142, 22);
    ChooseButton = new QPushButton(QStringLiteral("Выбор веществ"), this);
    ChooseButton->setGeometry(422, 330, 142, 22);
    SavePicture = new QPushButton(QStringLiteral("Сохранить рисунок…"), this);
    SavePicture->setGeometry(422, 354, 142, 20);
    connect(PrintButton, &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(ChooseButton, &QPushButton::clicked, this, [this] { OnChooseSubstances(); });
    connect(SavePicture, &QPushButton::clicked, this, [this] { OnSavePicture(); });
    connect(Cigar, &QRadioButton::clicked, this, [this] { OnKindChanged(); });
    connect(EutecticKind, &QRadioButton::clicked, this, [this] { OnKindChanged(); });
    connect(Ideal, &QRadioButton::clicked, this, [this] { OnModelChanged(); });
    connect(Quasi, &QRadioButton::clicked, this, [this] { OnModelChanged(); });
}

PhaseDiagramWindow::~PhaseDiagramWindow()
{
    StopSolver();
}

void PhaseDiagramWindow::StopSolver()
{
    runner_.Stop();
}

void PhaseDiagramWindow::Restart()
{
    StopSolver();
    FirstCurve->data()->clear();
    SecondCurve->data()->clear();
    EmptyReason->setVisible(false);
    if (!Pair[0].Subject || !Pair[1].Subject) {
        Chart->replot();
        return;
    }
    Title->setText(
        ToQ(CutQualifier(Pair[0].Subject->Name)) + QStringLiteral(" - ") + ToQ(CutQualifier(Pair[1].Subject->Name)));
    try {
        PhaseComponent c[2] = { MakeComponent(*Pair[0].Subject, Pair[0].LowerPoly),
            MakeComponent(*Pair[1].Subject, Pair[1].LowerPoly) };
        const bool quasi = Quasi->isChecked() && Cigar->isChecked();
        if (Quasi->isChecked()) {
            long double v[8];
            for (int k = 0; k < 8; ++k)
                v[k] = StrToReal(ConstantEdits[k]->text().toStdString()); // a field that is no number: no diagram
            for (int j = 0; j < 2; ++j) {
                c[j].A1 = v[4 * j];
                c[j].B1 = v[4 * j + 1];
                c[j].A2 = v[4 * j + 2];
                c[j].B2 = v[4 * j + 3];
            }
        }
        runner_.Start(MakeJob(c[0], c[1], quasi, EutecticKind->isChecked() ? PhaseKind::Eutectic : PhaseKind::Cigar,
            settings_.SecantT1, settings_.SecantT2, settings_.RedrawDelay));
    } catch (const std::exception&) {
        // ends the restart silently: the diagram stays empty until the input is corrected
    }
    Chart->replot();
}

void PhaseDiagramWindow::OnKindChanged()
{
    const bool cigar = Cigar->isChecked();
    Ideal->setEnabled(cigar);
    Quasi->setEnabled(cigar);
    if (!cigar)
        for (QLineEdit* e : ConstantEdits)
            e->setEnabled(false);
    else if (Quasi->isChecked())
        for (QLineEdit* e : ConstantEdits)
            e->setEnabled(true);
    Restart();
}

void PhaseDiagramWindow::OnModelChanged()
{
    for (QLineEdit* e : ConstantEdits)
        e->setEnabled(Quasi->isChecked());
    Restart();
}

void PhaseDiagramWindow::OnChooseSubstances()
{
    const bool keep = Pair[0].Subject && Pair[1].Subject;
    if (chooser_ && chooser_->Execute(keep)) {
        Pair[0] = { chooser_->Subst1, chooser_->Lower1 };
        Pair[1] = { chooser_->Subst2, chooser_->Lower2 };
        ComponentTabs->setTabText(0, ToQ(CutQualifier(Pair[0].Subject->Name)));
        ComponentTabs->setTabText(1, ToQ(CutQualifier(Pair[1].Subject->Name)));
    }
    Restart(); // also after a cancel
}

void PhaseDiagramWindow::OnPrint()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QCPPainter painter;
    if (!painter.begin(&printer)) {
        ReportError(this, QStringLiteral("Не удалось начать печать"));
        return;
    }
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double scale = std::min(page.width() / double(Chart->width()), page.height() / double(Chart->height()));
    painter.setMode(QCPPainter::pmVectorized);
    painter.scale(scale, scale);
    Chart->toPainter(&painter, Chart->width(), Chart->height());
    if (!painter.end())
        ReportError(this, QStringLiteral("Ошибка печати"));
}

void PhaseDiagramWindow::OnSavePicture()
{
    const QString name = AskSaveFileName(this,
        QList<FileType> { { QStringLiteral("Рисунок PNG (*.png)"), QStringLiteral("png") },
            { QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("pdf") } });
    if (name.isEmpty())
        return;
    const bool ok
        = QFileInfo(name).suffix().toLower() == QStringLiteral("pdf") ? Chart->savePdf(name) : Chart->savePng(name);
    if (!ok)
        ReportError(this, QStringLiteral("Не удалось сохранить рисунок в файл ") + name);
}

void PhaseDiagramWindow::AddPoint1(long double x, long double T)
{
    if (std::isfinite(x) && std::isfinite(T))
        FirstCurve->addData(static_cast<double>(x), static_cast<double>(T)); // kept in order of composition
}

void PhaseDiagramWindow::AddPoint2(long double x, long double T)
{
    if (std::isfinite(x) && std::isfinite(T))
        SecondCurve->addData(static_cast<double>(x), static_cast<double>(T));
}

void PhaseDiagramWindow::ShowSeries(bool visible)
{
    FirstCurve->setVisible(visible);
    SecondCurve->setVisible(visible);
    Chart->replot();
}

void PhaseDiagramWindow::SetAxisRange(long double lo, long double hi)
{
    if (!(hi > lo))
        hi = lo + 1; // equal bounds (equal transitions, no point found): the chart needs a span
    Chart->yAxis->setRange(static_cast<double>(lo), static_cast<double>(hi));
}

void PhaseDiagramWindow::ClearSeries()
{
    FirstCurve->data()->clear();
    SecondCurve->data()->clear();
}

void PhaseDiagramWindow::NoDiagram(const std::string& reason)
{
    // Long reasons are broken between words so that they fit the chart.
    QString text = ToQ(reason), wrapped;
    int line = 0;
    for (const QString& word : text.split(QLatin1Char(' '))) {
        if (line > 0 && line + word.size() > 60) {
            wrapped += QLatin1Char('\n');
            line = 0;
        } else if (line > 0) {
            wrapped += QLatin1Char(' ');
            ++line;
        }
        wrapped += word;
        line += int(word.size());
    }
    EmptyReason->setText(wrapped);
    EmptyReason->setVisible(true);
}

} // namespace termika
