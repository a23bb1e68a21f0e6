#include "phase/phase_diagram_window.h"

#include "foundation/numtext.h"
#include "phase/transition_chooser.h"
#include "widgets/keypad.h"
#include "widgets/error_report.h"
#include "widgets/file_dialogs.h"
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

    Chart1 = new QCustomPlot(this);
    Chart1->setGeometry(0, 0, 569, 300);
    Chart1->legend->setVisible(false);
    Chart1->axisRect()->setBackground(QColor(255, 255, 128));
    Chart1->xAxis->setRange(0, 1);
    auto fixed = QSharedPointer<QCPAxisTickerFixed>::create();
    fixed->setTickStep(0.1);
    Chart1->xAxis->setTicker(fixed);
    Chart1->plotLayout()->insertRow(0);
    Title = new QCPTextElement(Chart1, QString(), QFont(font().family(), 10, QFont::Bold));
    Chart1->plotLayout()->addElement(0, 0, Title);
    Series1 = Chart1->addGraph();
    Series2 = Chart1->addGraph();
    Series1->setPen(QPen(Qt::black, 2));
    Series2->setPen(QPen(Qt::blue, 2));
    EmptyReason = new QCPItemText(Chart1);
    EmptyReason->position->setType(QCPItemPosition::ptAxisRectRatio);
    EmptyReason->position->setCoords(0.5, 0.5);
    EmptyReason->setPositionAlignment(Qt::AlignCenter);
    EmptyReason->setTextAlignment(Qt::AlignCenter);
    EmptyReason->setClipToAxisRect(false);
    EmptyReason->setVisible(false);

    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setGeometry(4, 304, 286, 132);
    for (int page = 0; page < 2; ++page) {
        auto* w = new QWidget;
        auto* grid = new QGridLayout(w);
        grid->addWidget(new QLabel(QStringLiteral("Фаза 1")), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Фаза 2")), 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("Конст. A")), 1, 0);
        grid->addWidget(new QLabel(QStringLiteral("Конст. B")), 2, 0);
        for (int k = 0; k < 4; ++k) {
            QLineEdit*& e = Edit[page * 4 + k];
            e = new QLineEdit(QStringLiteral("0"));
            e->setEnabled(false); // the ideal model at start reads no constants
            new KeypadField(e);
            grid->addWidget(e, 1 + k % 2, 1 + k / 2); // A1, B1 under "Фаза 1", A2, B2 under "Фаза 2"
            connect(e, &QLineEdit::textChanged, this, [this] { Restart(); });
        }
        TabbedNotebook1->addTab(w, page == 0 ? QStringLiteral("Вещество 1") : QStringLiteral("Вещество 2"));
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
    Button1 = new QPushButton(QStringLiteral("Печать"), this);
    Button1->setGeometry(422, 306, 142, 22);
    Button2 = new QPushButton(QStringLiteral("Выбор веществ"), this);
    Button2->setGeometry(422, 330, 142, 22);
    SavePicture = new QPushButton(QStringLiteral("Сохранить рисунок…"), this);
    SavePicture->setGeometry(422, 354, 142, 20);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(SavePicture, &QPushButton::clicked, this, [this] { SavePictureClick(); });
    connect(Cigar, &QRadioButton::clicked, this, [this] { RGTipClick(); });
    connect(EutecticKind, &QRadioButton::clicked, this, [this] { RGTipClick(); });
    connect(Ideal, &QRadioButton::clicked, this, [this] { RGModelClick(); });
    connect(Quasi, &QRadioButton::clicked, this, [this] { RGModelClick(); });
}

PhaseDiagramWindow::~PhaseDiagramWindow() { StopSolver(); }

void PhaseDiagramWindow::StopSolver() { runner_.Stop(); }

void PhaseDiagramWindow::Restart()
{
    StopSolver();
    Series1->data()->clear();
    Series2->data()->clear();
    EmptyReason->setVisible(false);
    if (!Pair[0].Subject || !Pair[1].Subject) {
        Chart1->replot();
        return;
    }
    Title->setText(ToQ(CutQualifier(Pair[0].Subject->Name)) + QStringLiteral(" - ")
        + ToQ(CutQualifier(Pair[1].Subject->Name)));
    try {
        PhaseComponent c[2] = { MakeComponent(*Pair[0].Subject, Pair[0].LowerPoly),
            MakeComponent(*Pair[1].Subject, Pair[1].LowerPoly) };
        const bool quasi = Quasi->isChecked() && Cigar->isChecked();
        if (Quasi->isChecked()) {
            long double v[8];
            for (int k = 0; k < 8; ++k)
                v[k] = StrToReal(Edit[k]->text().toStdString()); // a field that is no number: no diagram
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
    Chart1->replot();
}

void PhaseDiagramWindow::RGTipClick()
{
    const bool cigar = Cigar->isChecked();
    Ideal->setEnabled(cigar);
    Quasi->setEnabled(cigar);
    if (!cigar)
        for (QLineEdit* e : Edit)
            e->setEnabled(false);
    else if (Quasi->isChecked())
        for (QLineEdit* e : Edit)
            e->setEnabled(true);
    Restart();
}

void PhaseDiagramWindow::RGModelClick()
{
    for (QLineEdit* e : Edit)
        e->setEnabled(Quasi->isChecked());
    Restart();
}

void PhaseDiagramWindow::Button2Click()
{
    const bool keep = Pair[0].Subject && Pair[1].Subject;
    if (chooser_ && chooser_->Execute(keep)) {
        Pair[0] = { chooser_->Subst1, chooser_->Lower1 };
        Pair[1] = { chooser_->Subst2, chooser_->Lower2 };
        TabbedNotebook1->setTabText(0, ToQ(CutQualifier(Pair[0].Subject->Name)));
        TabbedNotebook1->setTabText(1, ToQ(CutQualifier(Pair[1].Subject->Name)));
    }
    Restart(); // also after a cancel
}

void PhaseDiagramWindow::Button1Click()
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
    const double scale = std::min(page.width() / double(Chart1->width()), page.height() / double(Chart1->height()));
    painter.setMode(QCPPainter::pmVectorized);
    painter.scale(scale, scale);
    Chart1->toPainter(&painter, Chart1->width(), Chart1->height());
    if (!painter.end())
        ReportError(this, QStringLiteral("Ошибка печати"));
}

void PhaseDiagramWindow::SavePictureClick()
{
    const QString name = AskSaveFileName(this,
        QList<FileType> { { QStringLiteral("Рисунок PNG (*.png)"), QStringLiteral("png") },
            { QStringLiteral("Документ PDF (*.pdf)"), QStringLiteral("pdf") } });
    if (name.isEmpty())
        return;
    const bool ok = QFileInfo(name).suffix().toLower() == QStringLiteral("pdf") ? Chart1->savePdf(name) : Chart1->savePng(name);
    if (!ok)
        ReportError(this, QStringLiteral("Не удалось сохранить рисунок в файл ") + name);
}

void PhaseDiagramWindow::AddPoint1(long double x, long double T)
{
    if (std::isfinite(x) && std::isfinite(T))
        Series1->addData(static_cast<double>(x), static_cast<double>(T)); // kept in order of composition
}

void PhaseDiagramWindow::AddPoint2(long double x, long double T)
{
    if (std::isfinite(x) && std::isfinite(T))
        Series2->addData(static_cast<double>(x), static_cast<double>(T));
}

void PhaseDiagramWindow::ShowSeries(bool visible)
{
    Series1->setVisible(visible);
    Series2->setVisible(visible);
    Chart1->replot();
}

void PhaseDiagramWindow::SetAxisRange(long double lo, long double hi)
{
    if (!(hi > lo))
        hi = lo + 1; // equal bounds (equal transitions, no point found): the chart needs a span
    Chart1->yAxis->setRange(static_cast<double>(lo), static_cast<double>(hi));
}

void PhaseDiagramWindow::ClearSeries()
{
    Series1->data()->clear();
    Series2->data()->clear();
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
