#include "phase/phase_diagram_window.h"

#include "foundation/numtext.h"
#include "foundation/units.h"
#include "phase/measurements_dialog.h"
#include "phase/transition_chooser.h"
#include "widgets/error_report.h"
#include "widgets/file_dialogs.h"
#include "widgets/keypad.h"
#include "widgets/qtext.h"
#include "widgets/shortcuts.h"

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
    setFixedSize(569, 466); // 440, and a row for the measurements below

    Chart = new QCustomPlot(this);
    Chart->setGeometry(0, 0, 569, 300);
    Chart->legend->setVisible(false);
    Chart->axisRect()->setBackground(QColor(255, 255, 128));
    Chart->xAxis->setRange(0, 1);
    Chart->yAxis->setLabel(QStringLiteral("T, K"));
    Chart->xAxis->setLabel(QStringLiteral("x — мольная доля второго вещества"));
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
    MeasuredPoints = Chart->addGraph();
    MeasuredPoints->setLineStyle(QCPGraph::lsNone);
    MeasuredPoints->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QColor(200, 0, 0), 6));
    InvariantDots = Chart->addGraph();
    InvariantDots->setLineStyle(QCPGraph::lsNone);
    InvariantDots->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, QColor(0, 120, 0), 7));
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
    model->setGeometry(296, 376, 268, 86);
    Ideal = new QRadioButton(QStringLiteral("совершенные растворы"), model);
    Ideal->setGeometry(8, 18, 240, 18);
    Quasi = new QRadioButton(QStringLiteral("квазирегулярные растворы"), model);
    Quasi->setGeometry(8, 38, 240, 18);
    MargulesModel = new QRadioButton(QStringLiteral("растворы Маргулеса"), model);
    MargulesModel->setGeometry(8, 58, 256, 18);
    MargulesModel->setToolTip(QStringLiteral("W = A − B·T в каждой фазе; для сигары и для эвтектики с неидеальной жидкостью"));
    Ideal->setChecked(true);
    MeasurementsButton = new QPushButton(QStringLiteral("Измерения…"), this);
    MeasurementsButton->setGeometry(4, 440, 110, 22);
    MeasurementsButton->setToolTip(QStringLiteral("Измеренные точки: показать на диаграмме, подобрать по ним константы"));
    FitLabel = new QLabel(this);
    FitLabel->setGeometry(118, 440, 174, 22);
    connect(MeasurementsButton, &QPushButton::clicked, this, [this] { OpenMeasurements(); });
    connect(MargulesModel, &QRadioButton::clicked, this, [this] { OnModelChanged(); });
    PrintButton = new QPushButton(QStringLiteral("Печать"), this);
    PrintButton->setGeometry(422, 306, 142, 22);
    ChooseButton = new QPushButton(QStringLiteral("Выбор веществ"), this);
    ChooseButton->setGeometry(422, 330, 142, 22);
    SavePicture = new QPushButton(QStringLiteral("Сохранить рисунок…"), this);
    SavePicture->setGeometry(422, 354, 142, 20);
    connect(PrintButton, &QPushButton::clicked, this, [this] { OnPrint(); });
    AddScopedShortcut(this, QKeySequence::Print, PrintButton);
    AddScopedShortcut(this, QKeySequence::Save, SavePicture);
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

std::optional<PhaseJob> PhaseDiagramWindow::CurrentJob(bool withConstants) const
{
    if (!Pair[0].Subject || !Pair[1].Subject)
        return std::nullopt;
    try {
        PhaseComponent c[2] = { MakeComponent(*Pair[0].Subject, Pair[0].LowerPoly),
            MakeComponent(*Pair[1].Subject, Pair[1].LowerPoly) };
        const bool quasi = Quasi->isChecked() && Cigar->isChecked();
        const bool margules = MargulesModel->isChecked();
        if (Quasi->isChecked() || margules || withConstants) {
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
        PhaseJob job = MakeJob(c[0], c[1], quasi, EutecticKind->isChecked() ? PhaseKind::Eutectic : PhaseKind::Cigar,
            settings_.SecantT1, settings_.SecantT2, settings_.RedrawDelay);
        job.Margules = margules;
        return job;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void PhaseDiagramWindow::Restart()
{
    StopSolver();
    FirstCurve->data()->clear();
    SecondCurve->data()->clear();
    ClearLabels();
    EmptyReason->setVisible(false);
    if (!Pair[0].Subject || !Pair[1].Subject) {
        Chart->replot();
        return;
    }
    Title->setText(
        ToQ(CutQualifier(Pair[0].Subject->Name)) + QStringLiteral(" - ") + ToQ(CutQualifier(Pair[1].Subject->Name)));
    Chart->xAxis->setLabel(QStringLiteral("x(") + ToQ(CutQualifier(Pair[1].Subject->Name)) + QStringLiteral(")"));
    // A job that cannot be made ends the restart silently: the diagram stays empty until the input
    // is corrected.
    if (const auto job = CurrentJob())
        runner_.Start(*job);
    Chart->replot();
}

namespace {
    // The fields a model reads: all for a cigar of quasi-regular or Margules solutions, those of
    // "Фаза 1" for a Margules eutectic (its lower phases are pure), none otherwise.
    void EnableConstants(QLineEdit* const (&edits)[8], bool cigar, bool quasi, bool margules)
    {
        for (int k = 0; k < 8; ++k)
            edits[k]->setEnabled((cigar && (quasi || margules)) || (!cigar && margules && k % 4 < 2));
    }
} // namespace

void PhaseDiagramWindow::OnKindChanged()
{
    const bool cigar = Cigar->isChecked();
    Ideal->setEnabled(cigar);
    Quasi->setEnabled(cigar);
    EnableConstants(ConstantEdits, cigar, Quasi->isChecked(), MargulesModel->isChecked());
    Restart();
}

void PhaseDiagramWindow::OnModelChanged()
{
    EnableConstants(ConstantEdits, Cigar->isChecked(), Quasi->isChecked(), MargulesModel->isChecked());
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
    if (name.isEmpty() || !FileUsable(this, name, true))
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
    InvariantDots->setVisible(visible);
    for (QCPItemText* label : Labels)
        label->setVisible(visible);
    if (visible)
        LabelRegions();
    Chart->replot();
}

void PhaseDiagramWindow::Invariant(const std::string& what, long double x, long double T)
{
    if (!std::isfinite(x) || !std::isfinite(T))
        return;
    const char sep = DecimalSeparator();
    invariants_.push_back({ ToQ(what), static_cast<double>(x), static_cast<double>(T) });
    InvariantDots->addData(static_cast<double>(x), static_cast<double>(T));
    auto* label = new QCPItemText(Chart);
    label->position->setCoords(static_cast<double>(x), static_cast<double>(T));
    // Below the point and towards the middle of the diagram, clear of the region names at the sides.
    label->setPositionAlignment((x < 0.5 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop);
    label->setPadding(QMargins(4, 4, 4, 0));
    label->setColor(QColor(0, 110, 0));
    label->setText(ToQ(what) + QStringLiteral(": ") + ToQ(RealToStrG(5, T, sep)) + QStringLiteral(" K, x = ")
        + ToQ(RealToStrFixed(x, 15, 3, sep)));
    label->setVisible(FirstCurve->visible());
    Labels.push_back(label);
}

void PhaseDiagramWindow::ClearLabels()
{
    for (QCPItemText* label : Labels)
        Chart->removeItem(label);
    Labels.clear();
    invariants_.clear();
    InvariantDots->data()->clear();
}

namespace {
    // A curve's temperature at x, between its points (its data are in order of x).
    std::optional<double> CurveAt(const QCPGraph* g, double x)
    {
        const auto data = g->data();
        if (data->isEmpty())
            return std::nullopt;
        auto hi = data->findBegin(x, false);
        if (hi == data->constEnd() || hi == data->constBegin())
            return hi == data->constBegin() && std::fabs(hi->key - x) < 1e-12 ? std::optional<double>(hi->value) : std::nullopt;
        auto lo = hi - 1;
        if (hi->key == lo->key)
            return hi->value;
        return lo->value + (hi->value - lo->value) * (x - lo->key) / (hi->key - lo->key);
    }
} // namespace

void PhaseDiagramWindow::LabelRegions()
{
    if (FirstCurve->data()->isEmpty() || SecondCurve->data()->isEmpty())
        return;
    const double lo = Chart->yAxis->range().lower, hi = Chart->yAxis->range().upper, span = hi - lo;
    if (!(span > 0))
        return;
    const auto name = [this](const QString& text, double x, double T) {
        auto* label = new QCPItemText(Chart);
        label->position->setCoords(x, T);
        label->setPositionAlignment(Qt::AlignCenter);
        label->setFont(QFont(font().family(), 10, QFont::Bold));
        label->setColor(QColor(90, 90, 90));
        label->setText(text);
        Labels.push_back(label);
    };
    const double minRoom = 0.07 * span;
    if (Cigar->isChecked()) {
        const auto liquid = CurveAt(SecondCurve, 0.5), solid = CurveAt(FirstCurve, 0.5);
        if (liquid && hi - *liquid > minRoom)
            name(QStringLiteral("Ж"), 0.5, (*liquid + hi) / 2);
        // The solid's name at a side, clear of a minimum's label below the middle.
        const double side = invariants_.empty() || invariants_.front().x >= 0.5 ? 0.12 : 0.88;
        const auto solidAtSide = CurveAt(FirstCurve, side);
        if (solid && solidAtSide && std::min(*solid, *solidAtSide) - lo > minRoom)
            name(QStringLiteral("Тв"), side, (lo + std::min(*solid, *solidAtSide)) / 2);
        // The two-phase field where it is widest, on each side of a minimum or maximum.
        std::vector<std::pair<double, double>> parts { { 0.02, 0.98 } };
        if (!invariants_.empty())
            parts = { { 0.02, invariants_.front().x }, { invariants_.front().x, 0.98 } };
        for (const auto& [a, b] : parts) {
            double bestX = 0, bestGap = 0, bestMid = 0;
            for (int k = 0; k <= 40; ++k) {
                const double x = a + (b - a) * k / 40;
                const auto up = CurveAt(SecondCurve, x), down = CurveAt(FirstCurve, x);
                if (up && down && std::fabs(*up - *down) > bestGap) {
                    bestGap = std::fabs(*up - *down);
                    bestX = x;
                    bestMid = (*up + *down) / 2;
                }
            }
            if (bestGap > minRoom)
                name(QStringLiteral("Ж+Тв"), bestX, bestMid);
        }
        return;
    }
    if (invariants_.empty())
        return;
    const double xe = invariants_.front().x, te = invariants_.front().T;
    if (hi - te > minRoom)
        name(QStringLiteral("Ж"), xe, te + 0.6 * (hi - te));
    if (te - lo > 0.04 * span) // on the side the eutectic's label leaves free
        name(QStringLiteral("Тв₁+Тв₂"), xe < 0.5 ? xe / 2 : (1 + xe) / 2, (lo + te) / 2);
    for (const auto& [x, text] : { std::pair<double, QString>(0.3 * xe, QStringLiteral("Ж+Тв₁")),
             std::pair<double, QString>(xe + 0.7 * (1 - xe), QStringLiteral("Ж+Тв₂")) }) {
        const auto liquidus = CurveAt(SecondCurve, x);
        if (liquidus && *liquidus - te > minRoom)
            name(text, x, te + 0.4 * (*liquidus - te));
    }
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

MeasurementsDialog* PhaseDiagramWindow::OpenMeasurements()
{
    if (!Measurements)
        Measurements = new MeasurementsDialog(this);
    Measurements->show();
    Measurements->raise();
    return Measurements;
}

void PhaseDiagramWindow::ShowMeasuredPoints(const std::vector<MeasuredPoint>& points)
{
    MeasuredPoints->data()->clear();
    for (const MeasuredPoint& p : points)
        if (p.HasX)
            MeasuredPoints->addData(static_cast<double>(p.X), static_cast<double>(p.T));
    Chart->replot();
}

void PhaseDiagramWindow::ApplyFit(const FitResult& fit)
{
    const char sep = DecimalSeparator();
    const PhaseComponent* c[2] = { &fit.Job.Comp1, &fit.Job.Comp2 };
    for (int j = 0; j < 2; ++j) {
        const long double v[4] = { c[j]->A1, c[j]->B1, c[j]->A2, c[j]->B2 };
        for (int k = 0; k < 4; ++k) {
            const QSignalBlocker quiet(ConstantEdits[4 * j + k]);
            ConstantEdits[4 * j + k]->setText(ToQ(RealToStrG(7, v[k], sep)));
        }
    }
    MargulesModel->setChecked(true);
    FitLabel->setText(QStringLiteral("подбор: невязка %1 K").arg(ToQ(RealToStrG(3, fit.RmsKelvins, sep))));
    OnModelChanged(); // the fields it reads, and the diagram
}

QString PhaseDiagramWindow::SettingsText() const
{
    QString text = QStringLiteral("# Термика: измеренные точки фазовой диаграммы\n");
    for (int j = 0; j < 2; ++j) {
        if (!Pair[j].Subject)
            continue;
        text += QStringLiteral("# вещество %1: %2, переход %3-%4; константы A1 B1 A2 B2: %5 %6 %7 %8\n")
                    .arg(j + 1)
                    .arg(ToQ(Pair[j].Subject->Name))
                    .arg(Pair[j].LowerPoly)
                    .arg(Pair[j].LowerPoly + 1)
                    .arg(ConstantEdits[4 * j]->text(), ConstantEdits[4 * j + 1]->text(), ConstantEdits[4 * j + 2]->text(),
                        ConstantEdits[4 * j + 3]->text());
    }
    text += QStringLiteral("# диаграмма: ") + (Cigar->isChecked() ? QStringLiteral("сигара") : QStringLiteral("эвтектика"))
        + QStringLiteral("; модель: ")
        + (MargulesModel->isChecked() ? QStringLiteral("Маргулес")
                : Quasi->isChecked()  ? QStringLiteral("квазирегулярные растворы")
                                      : QStringLiteral("совершенные растворы"))
        + QStringLiteral("; энергия в ") + ToQ(TrimText(EnergyUnitName)) + QStringLiteral("\n# T x кривая\n");
    return text;
}

} // namespace termika
