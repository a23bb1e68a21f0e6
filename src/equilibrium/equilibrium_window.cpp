/*
 * Builds and drives the equilibrium-composition window. The starting table, the conditions and the
 * candidate list sit on the left; the status, the table of one state and a log-scale chart of gas
 * fractions sit on the right. Editing the starting table, or switching its mode, rebuilds the
 * candidate list. Compute reads every input through Problem. It then either solves one state at
 * once (optionally adiabatic) or starts a sweep on worker_; the sweep posts its points back to the
 * GUI thread, where they are gathered into Points. Finish fills the state combo and the chart,
 * ShowState fills the table and status for one point, and ShownRows feeds both the clipboard and
 * the workbook. generation_ tags each sweep, so posts left over from an older sweep are ignored.
 */
#include "equilibrium/equilibrium_window.h"

#include "foundation/codepage.h"
#include "foundation/numtext.h"
#include "foundation/units.h"
#include "plots/graph_window.h"
#include "plots/log_axis_ticker.h"
#include "substance_info/info_model.h"
#include "tools/calc_model.h"
#include "widgets/error_report.h"
#include "widgets/file_dialogs.h"
#include "widgets/help_viewer.h"
#include "widgets/keypad.h"
#include "widgets/qtext.h"
#include "widgets/shortcuts.h"
#include "widgets/um_events.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <set>

namespace termika {
namespace {

// The destructor does not decrease this count, so a new window's title number keeps rising even
// after other windows close.
int EquilibriumWindowCount = 0;

// Curves below this mole fraction everywhere are not drawn.
constexpr double kCurveThreshold = 1e-5;
// Amounts below this share of the total are not listed.
constexpr double kListThreshold = 1e-12;

// Ten colours told apart at a glance (the common categorical palette of plotting libraries).
const QColor kPalette[] = { QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
    QColor(0xd6, 0x27, 0x28), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2),
    QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22), QColor(0x17, 0xbe, 0xcf) };

// These are used both for ResultTable's header and as the header row in ShownRows, so copied text
// matches the screen.
QStringList Captions()
{
    return { QStringLiteral("Вещество"), QStringLiteral("моль"), QStringLiteral("доля в газе"),
        QStringLiteral("фаза") };
}

} // namespace

EquilibriumWindow::EquilibriumWindow(const ToolsContext& context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
{
    ++EquilibriumWindowCount;
    setWindowTitle(QStringLiteral("Равновесный состав ") + QString::number(EquilibriumWindowCount));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    top->addLayout(left, 0);
    top->addLayout(right, 1);

    // The starting mixture.
    auto* startBox = new QGroupBox(QStringLiteral("Исходная смесь"), this);
    auto* start = new QVBoxLayout(startBox);
    auto* modes = new QHBoxLayout;
    SubstancesRadio = new QRadioButton(QStringLiteral("вещества"), startBox);
    ElementsRadio = new QRadioButton(QStringLiteral("элементы"), startBox);
    SubstancesRadio->setChecked(true);
    modes->addWidget(SubstancesRadio);
    modes->addWidget(ElementsRadio);
    modes->addStretch(1);
    start->addLayout(modes);
    // Exactly six rows. The fixed height is 6 rows of 22 px plus the header and a small margin, so
    // all of them show without scrolling.
    StartTable = new QTableWidget(6, 2, startBox);
    StartTable->setHorizontalHeaderLabels({ QStringLiteral("Вещество"), QStringLiteral("моль") });
    StartTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    StartTable->verticalHeader()->setDefaultSectionSize(22);
    StartTable->setFixedHeight(6 * 22 + StartTable->horizontalHeader()->sizeHint().height() + 4);
    StartTable->setToolTip(QStringLiteral("имя вещества (например CH4_1) или символ элемента и количество, моль"));
    start->addWidget(StartTable);
    left->addWidget(startBox);

    // The conditions.
    auto* condBox = new QGroupBox(QStringLiteral("Условия"), this);
    auto* cond = new QGridLayout(condBox);
    SingleRadio = new QRadioButton(QStringLiteral("T ="), condBox);
    RangeRadio = new QRadioButton(QStringLiteral("T от"), condBox);
    SingleRadio->setChecked(true);
    TemperatureEdit = new QLineEdit(condBox);
    FromEdit = new QLineEdit(condBox);
    ToEdit = new QLineEdit(condBox);
    StepEdit = new QLineEdit(condBox);
    TemperatureUnitLabel = new QLabel(condBox);
    cond->addWidget(SingleRadio, 0, 0);
    cond->addWidget(TemperatureEdit, 0, 1);
    cond->addWidget(TemperatureUnitLabel, 0, 2);
    // This box is enabled only while both substance mode and single T are chosen; the two toggled
    // handlers below keep that in step, and the default radios leave it enabled.
    AdiabaticCheck = new QCheckBox(QStringLiteral("адиабатическая (смесь при T)"), condBox);
    AdiabaticCheck->setToolTip(
        QStringLiteral("температура продуктов с той же энтальпией, что у исходной смеси при T, при постоянном давлении"));
    cond->addWidget(AdiabaticCheck, 1, 1, 1, 3);
    cond->addWidget(RangeRadio, 2, 0);
    cond->addWidget(FromEdit, 2, 1);
    cond->addWidget(new QLabel(QStringLiteral("до"), condBox), 2, 2);
    cond->addWidget(ToEdit, 2, 3);
    cond->addWidget(new QLabel(QStringLiteral("шаг"), condBox), 3, 2);
    cond->addWidget(StepEdit, 3, 3);
    cond->addWidget(new QLabel(QStringLiteral("p ="), condBox), 4, 0);
    PressureEdit = new QLineEdit(QStringLiteral("1"), condBox);
    cond->addWidget(PressureEdit, 4, 1);
    PressureUnitCombo = new QComboBox(condBox);
    for (const char* unit : kPressureUnits)
        PressureUnitCombo->addItem(QString::fromUtf8(unit));
    cond->addWidget(PressureUnitCombo, 4, 2, 1, 2);
    ExtrapolateCheck = new QCheckBox(QStringLiteral("и вне интервалов полиномов"), condBox);
    ExtrapolateCheck->setToolTip(QStringLiteral(
        "брать и вещества, чьи полиномы не охватывают T (продолжая крайний полином); они помечены «*»"));
    cond->addWidget(ExtrapolateCheck, 5, 0, 1, 4);
    left->addWidget(condBox);

    auto* candBox = new QGroupBox(QStringLiteral("Вещества-кандидаты"), this);
    auto* cand = new QVBoxLayout(candBox);
    CandidateList = new QListWidget(candBox);
    CandidateList->setToolTip(QStringLiteral("найденные вещества из элементов смеси; снимите флажок, чтобы исключить"));
    cand->addWidget(CandidateList);
    left->addWidget(candBox, 1);

    auto* buttons = new QHBoxLayout;
    ComputeButton = new QPushButton(QStringLiteral("Рассчитать"), this);
    StopButton = new QPushButton(QStringLiteral("Стоп"), this);
    HelpButton = new QPushButton(QStringLiteral("?"), this);
    HelpButton->setFixedWidth(28);
    StopButton->setEnabled(false);
    buttons->addWidget(ComputeButton);
    buttons->addWidget(StopButton);
    buttons->addWidget(HelpButton);
    left->addLayout(buttons);
    Progress = new QProgressBar(this);
    Progress->setVisible(false);
    left->addWidget(Progress);

    // The answers.
    StatusLabel = new QLabel(this);
    StatusLabel->setWordWrap(true);
    StatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    right->addWidget(StatusLabel);
    auto* stateRow = new QHBoxLayout;
    stateRow->addWidget(new QLabel(QStringLiteral("Состав при"), this));
    StateCombo = new QComboBox(this);
    stateRow->addWidget(StateCombo, 1);
    CopyButton = new QPushButton(QStringLiteral("копировать"), this);
    SaveButton = new QPushButton(QStringLiteral("книга Excel..."), this);
    stateRow->addWidget(CopyButton);
    stateRow->addWidget(SaveButton);
    right->addLayout(stateRow);
    ResultTable = new QTableWidget(0, 4, this);
    ResultTable->setHorizontalHeaderLabels(Captions());
    ResultTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultTable->verticalHeader()->setVisible(false);
    ResultTable->verticalHeader()->setDefaultSectionSize(20);
    ResultTable->horizontalHeader()->setStretchLastSection(true);
    right->addWidget(ResultTable, 1);
    Chart = new QCustomPlot(this);
    Chart->setMinimumHeight(240);
    Chart->yAxis->setScaleType(QCPAxis::stLogarithmic);
    Chart->yAxis->setTicker(QSharedPointer<LogAxisTicker>::create(DecimalSeparator()));
    Chart->yAxis->setLabel(QStringLiteral("мольная доля в газе"));
    // The legend in a column of its own beside the axes: a dozen gases would hide the curves.
    auto* legendColumn = new QCPLayoutGrid;
    Chart->plotLayout()->addElement(0, 1, legendColumn);
    // The tiny stretch factor gives the legend column only the width it needs, so the axes take
    // the rest.
    Chart->plotLayout()->setColumnStretchFactor(1, 0.001);
    legendColumn->addElement(0, 0, Chart->legend);
    legendColumn->setMargins(QMargins(0, 6, 8, 0));
    legendColumn->addElement(1, 0, new QCPLayoutElement(Chart)); // pushes the legend to the top
    // The legend row gets almost no stretch, so the empty element below it takes the spare height.
    legendColumn->setRowStretchFactor(0, 0.001);
    QFont small = Chart->legend->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    Chart->legend->setFont(small);
    // A negative spacing packs the legend entries closer together.
    Chart->legend->setRowSpacing(-3);
    Chart->legend->setVisible(false);
    // This grey note, centred in the axis rectangle, stands in for the axes when nothing is drawn.
    // DrawCurves shows or hides it and sets its text.
    emptyNote_ = new QCPItemText(Chart);
    emptyNote_->position->setType(QCPItemPosition::ptAxisRectRatio);
    emptyNote_->position->setCoords(0.5, 0.5);
    emptyNote_->setColor(Qt::gray);
    emptyNote_->setText(QStringLiteral("График строится для интервала температур"));
    Chart->xAxis->setVisible(false);
    Chart->yAxis->setVisible(false);
    right->addWidget(Chart, 1);
    PictureButton = new QPushButton(QStringLiteral("Сохранить рисунок…"), this);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addStretch(1);
    pictureRow->addWidget(PictureButton);
    right->addLayout(pictureRow);

    const char sep = DecimalSeparator();
    for (QLineEdit* e : { TemperatureEdit, FromEdit, ToEdit, StepEdit, PressureEdit })
        new KeypadField(e);
    TemperatureEdit->setText(ToQ(StandardTemperatureText(sep)));
    // Subtracting TempOffset shows 500 and 3000 in the displayed unit. The compute path adds
    // TempOffset back when it reads these fields.
    FromEdit->setText(ToQ(RealToStrF2(static_cast<double>(500 - TempOffset), sep)));
    ToEdit->setText(ToQ(RealToStrF2(static_cast<double>(3000 - TempOffset), sep)));
    StepEdit->setText(QStringLiteral("50"));
    TemperatureUnitLabel->setText(ToQ(TempUnitName));
    Chart->xAxis->setLabel(QStringLiteral("T, ") + ToQ(TrimText(TempUnitName)));
    CopyButton->setEnabled(false);
    SaveButton->setEnabled(false);

    // Every cell edit rebuilds the candidate list, which quietly keeps the old list while the text
    // cannot be read yet.
    connect(StartTable, &QTableWidget::itemChanged, this, [this] { OnMixtureChanged(); });
    // toggled fires on both checking and unchecking, so this one handler covers switching to
    // elements and back.
    connect(SubstancesRadio, &QRadioButton::toggled, this, [this] {
        StartTable->horizontalHeaderItem(0)->setText(
            SubstancesRadio->isChecked() ? QStringLiteral("Вещество") : QStringLiteral("Элемент"));
        AdiabaticCheck->setEnabled(SubstancesRadio->isChecked() && SingleRadio->isChecked());
        OnMixtureChanged();
    });
    connect(SingleRadio, &QRadioButton::toggled, this,
        [this] { AdiabaticCheck->setEnabled(SubstancesRadio->isChecked() && SingleRadio->isChecked()); });
    connect(ComputeButton, &QPushButton::clicked, this, [this] { OnCompute(); });
    connect(StopButton, &QPushButton::clicked, this, [this] { OnStop(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] {
        if (context_.ShowHelp)
            context_.ShowHelp(kHelpEquilibrium);
    });
    // This signal also fires while Finish refills the combo; that is why Finish blocks it there.
    connect(StateCombo, &QComboBox::currentIndexChanged, this, [this](int i) { ShowState(i); });
    connect(CopyButton, &QPushButton::clicked, this, [this] { OnCopy(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] {
        const QString name
            = AskSaveFileName(this, QStringLiteral("Книга Excel (*.xlsx);;все файлы (*)"), QStringLiteral("xlsx"));
        if (!name.isEmpty())
            SaveWorkbook(name);
    });
    connect(PictureButton, &QPushButton::clicked, this, [this] { SaveChartPicture(this, Chart, windowTitle()); });
    AddScopedShortcut(this, QKeySequence::Save, SaveButton); // the answer; its picture has a button
    resize(1000, 680);
}

EquilibriumWindow::~EquilibriumWindow()
{
    // stop_ is set before joining, so a running sweep quits at its next point instead of finishing
    // the range.
    stop_ = true;
    JoinWorker();
}

void EquilibriumWindow::JoinWorker()
{
    if (worker_.joinable())
        worker_.join();
}

// Joins the sweep thread, then delivers the pending queued calls, so the points and the Finish it
// posted reach Points before the caller reads them.
void EquilibriumWindow::WaitForRange()
{
    JoinWorker();
    QCoreApplication::processEvents(); // the answers it posted
}

// Reads the rows leniently: a failed conversion or parse returns quietly and leaves the list as it
// was. Otherwise the candidates are recomputed from the mixture's elements. Names the user had
// unchecked are matched by name and stay unchecked, while new names come in checked.
void EquilibriumWindow::OnMixtureChanged()
{
    std::vector<StartRow> rows;
    for (int r = 0; r < StartTable->rowCount(); ++r) {
        const auto text = [this, r](int c) {
            const QTableWidgetItem* item = StartTable->item(r, c);
            return item ? item->text() : QString();
        };
        try {
            rows.push_back({ FromQ(text(0)), FromQ(text(1)) });
        } catch (const std::exception&) {
            return; // a character the code page lacks: the list stays until the text is mended
        }
    }
    StartMixture mixture;
    try {
        mixture = ReadStart(rows, ElementsRadio->isChecked(), FoundSubstances);
    } catch (const std::exception&) {
        return; // half typed: told when computing
    }
    std::set<std::string> unchecked;
    for (int k = 0; k < CandidateList->count(); ++k)
        if (CandidateList->item(k)->checkState() == Qt::Unchecked)
            unchecked.insert(FromQ(CandidateList->item(k)->text()));
    candidates_ = CandidatesOf(FoundSubstances, mixture.Elements);
    CandidateList->clear();
    for (const Substance* s : candidates_) {
        auto* item = new QListWidgetItem(ToQ(s->Name), CandidateList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(unchecked.count(s->Name) ? Qt::Unchecked : Qt::Checked);
    }
}

// Unlike OnMixtureChanged, this lets failures from FromQ, ReadStart and PressureAtm throw on to
// OnCompute. It calls OnMixtureChanged before collecting the boxes, so the list matches the
// mixture just read. The list and candidates_ share indices, and the loop stops at the shorter of
// the two. The mixture is handed back because the adiabatic case needs its substances.
EquilibriumProblem EquilibriumWindow::Problem(StartMixture& mixture)
{
    std::vector<StartRow> rows;
    for (int r = 0; r < StartTable->rowCount(); ++r) {
        const QTableWidgetItem* name = StartTable->item(r, 0);
        const QTableWidgetItem* amount = StartTable->item(r, 1);
        rows.push_back({ FromQ(name ? name->text() : QString()), FromQ(amount ? amount->text() : QString()) });
    }
    mixture = ReadStart(rows, ElementsRadio->isChecked(), FoundSubstances);
    OnMixtureChanged();
    EquilibriumProblem p;
    p.Elements = mixture.Elements;
    p.Extrapolate = ExtrapolateCheck->isChecked();
    p.P = PressureAtm(FromQ(PressureEdit->text()), PressureUnitCombo->currentIndex());
    for (int k = 0; k < CandidateList->count() && k < static_cast<int>(candidates_.size()); ++k)
        if (CandidateList->item(k)->checkState() == Qt::Checked)
            p.Candidates.push_back(candidates_[static_cast<std::size_t>(k)]);
    return p;
}

void EquilibriumWindow::OnCompute()
{
    // Any sweep still running is stopped and joined first, so only one worker exists at a time.
    OnStop();
    // The answer shown goes only when a new computation starts: a refused input leaves it.
    bool cleared = false;
    const auto clear = [this, &cleared] {
        Points.clear();
        partial_ = false;
        reactantsExtrapolated_ = false;
        StateCombo->clear();
        ResultTable->setRowCount(0);
        StatusLabel->setStyleSheet(QString());
        cleared = true;
    };
    try {
        StartMixture mixture;
        EquilibriumProblem p = Problem(mixture);
        // Adds TempOffset to turn a typed temperature into kelvins. A text that StrToReal rejects
        // throws into the catch below.
        const auto kelvins = [](const QLineEdit* e) { return static_cast<double>(StrToReal(FromQ(e->text())) + TempOffset); };
        if (SingleRadio->isChecked()) {
            const double T = kelvins(TemperatureEdit);
            // The negated test also refuses NaN.
            if (!(T > 0))
                throw Error(NotAboveZeroText());
            clear();
            SweepPoint point;
            // The substance test repeats the checkbox's enabled rule, because a disabled box keeps
            // its tick. The point's T is the temperature that was found, not the one typed.
            if (AdiabaticCheck->isChecked() && SubstancesRadio->isChecked()) {
                const AdiabaticResult a = AdiabaticTemperature(mixture.Substances, T, p.P, p.Candidates, p.Extrapolate);
                point.T = a.T;
                point.Result = a.State;
                // partial_ and reactantsExtrapolated_ stay in the window and are read later by
                // ShowState for its status line.
                partial_ = a.PartialTransition;
                reactantsExtrapolated_ = a.Extrapolated;
            } else {
                p.T = T;
                point.T = T;
                point.Result = EquilibriumSolver().Solve(p);
            }
            Points.push_back(point);
            Finish();
            return;
        }
        // SweepTemperatures validates the range before clear(), so a bad range leaves the previous
        // answer on screen.
        const std::vector<double> temperatures = SweepTemperatures(
            StrToReal(FromQ(FromEdit->text())), StrToReal(FromQ(ToEdit->text())), StrToReal(FromQ(StepEdit->text())));
        clear();
        // stop_ is reset only after validation. generation_ is raised so that posts still queued
        // from an earlier sweep fail their generation check and are dropped.
        stop_ = false;
        running_ = true;
        const unsigned generation = ++generation_;
        Progress->setRange(0, static_cast<int>(temperatures.size()));
        Progress->setValue(0);
        Progress->setVisible(true);
        ComputeButton->setEnabled(false);
        StopButton->setEnabled(true);
        StatusLabel->setText(QStringLiteral("Расчёт…"));
        // The thread gets its own copies of p and temperatures. It reaches the window only through
        // queued calls, so Points, the progress bar and Finish are touched only on the GUI thread.
        // stop_ is the one thing shared directly, and RunSweep reads it before each point.
        worker_ = std::thread([this, p, temperatures, generation] {
            RunSweep(p, temperatures, stop_, [this, generation](const SweepPoint& point) {
                QMetaObject::invokeMethod(
                    this,
                    [this, generation, point] {
                        if (generation != generation_)
                            return;
                        Points.push_back(point);
                        // The bar counts delivered points; with 51 temperatures it runs from 0 to
                        // 51.
                        Progress->setValue(static_cast<int>(Points.size()));
                    },
                    Qt::QueuedConnection);
            });
            // Posted after the last point, and queued calls to the same object arrive in order, so
            // Finish sees every point of this sweep.
            QMetaObject::invokeMethod(
                this,
                [this, generation] {
                    if (generation == generation_)
                        Finish();
                },
                Qt::QueuedConnection);
        });
    } catch (const std::exception& e) {
        StatusLabel->setStyleSheet(QStringLiteral("color: #c00000"));
        // Error messages are in the program's code page and go through ToQ; other exceptions are
        // read as local 8-bit text.
        StatusLabel->setText(dynamic_cast<const Error*>(&e) ? ToQ(e.what()) : QString::fromLocal8Bit(e.what()));
        // Once the answer has been cleared, for example when the single-T solver throws, the chart
        // is redrawn so no old curves remain.
        if (cleared)
            DrawCurves();
    }
}

void EquilibriumWindow::OnStop()
{
    stop_ = true;
    JoinWorker();
    // Only a sweep sets running_, so stopping after a single-T computation does not call Finish
    // again.
    if (running_)
        Finish();
}

// Restores the buttons and refills the combo with its signals blocked, so no ShowState runs per
// added item. It then draws the chart and shows the first point explicitly.
void EquilibriumWindow::Finish()
{
    JoinWorker();
    running_ = false;
    Progress->setVisible(false);
    ComputeButton->setEnabled(true);
    StopButton->setEnabled(false);
    const char sep = DecimalSeparator();
    const QSignalBlocker quiet(StateCombo);
    StateCombo->clear();
    for (const SweepPoint& point : Points)
        StateCombo->addItem(QStringLiteral("T = ") + ToQ(RealToStrG(7, point.T - static_cast<double>(TempOffset), sep))
            + QLatin1Char(' ') + ToQ(TrimText(TempUnitName)));
    DrawCurves();
    // A stop before any point is delivered changes only the status line.
    if (Points.empty()) {
        StatusLabel->setText(QStringLiteral("Остановлено до первой температуры"));
        return;
    }
    StateCombo->setCurrentIndex(0);
    ShowState(0);
}

// The table and the export buttons are reset first, so an out-of-range index leaves them empty.
// With several points the status starts with the counts, for example "Рассчитано температур: 51,
// без ответа: 2.". A failed point shows its message in red and no table; a solved one adds T,
// moles of gas, the residual and notes about left-out or extrapolated data.
void EquilibriumWindow::ShowState(int index)
{
    ResultTable->setRowCount(0);
    CopyButton->setEnabled(false);
    SaveButton->setEnabled(false);
    if (index < 0 || index >= static_cast<int>(Points.size()))
        return;
    const SweepPoint& point = Points[static_cast<std::size_t>(index)];
    const char sep = DecimalSeparator();
    int failed = 0;
    for (const SweepPoint& p : Points)
        failed += !p.Result;
    QString status;
    if (Points.size() > 1)
        status = QStringLiteral("Рассчитано температур: %1").arg(Points.size())
            + (failed ? QStringLiteral(", без ответа: %1").arg(failed) : QString()) + QStringLiteral(". ");
    if (!point.Result) {
        StatusLabel->setStyleSheet(QStringLiteral("color: #c00000"));
        StatusLabel->setText(status + ToQ(point.Error));
        return;
    }
    StatusLabel->setStyleSheet(QString());
    const EquilibriumResult& r = *point.Result;
    status += QStringLiteral("T = ") + ToQ(RealToStrG(7, r.T - static_cast<double>(TempOffset), sep))
        + QLatin1Char(' ') + ToQ(TrimText(TempUnitName)) + QStringLiteral("; газа ") + ToQ(RealToStrG(7, r.GasMoles, sep))
        + QStringLiteral(" моль; невязка баланса ") + ToQ(RealToStrG(3, r.Residual, sep)) + QStringLiteral(", проверка пройдена");
    if (!r.LeftOut.empty())
        status += QStringLiteral("; без полиномов при этой T веществ: %1").arg(r.LeftOut.size());
    if (partial_)
        status += QStringLiteral("; энтальпия достигается лишь при частичном фазовом переходе при этой T");
    if (reactantsExtrapolated_ || r.Extrapolated())
        status += QStringLiteral("; ответ опирается на данные вне интервала полиномов (*)");
    StatusLabel->setText(status);
    const auto rows = StateRows(r, kListThreshold, sep);
    ResultTable->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t c = 0; c < rows[i].size(); ++c) {
            auto* item = new QTableWidgetItem(ToQ(rows[i][c]));
            // Columns 1 and 2 hold numbers (moles and gas fraction) and are right-aligned.
            if (c == 1 || c == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            ResultTable->setItem(static_cast<int>(i), static_cast<int>(c), item);
        }
    ResultTable->resizeColumnsToContents();
    CopyButton->setEnabled(!rows.empty());
    SaveButton->setEnabled(!rows.empty());
}

// Curves are drawn only for a range: with a single point the loop condition adds no graph, and the
// note explains why. Colours cycle through the palette: curves 0–9 are solid, 10–19 dashed, and 20
// on dotted.
void EquilibriumWindow::DrawCurves()
{
    Chart->clearGraphs();
    auto curves = FractionCurves(Points, kCurveThreshold);
    // The legend from the most abundant gas down, so that neighbours in it differ in amount.
    const auto peak = [](const auto& c) { return c.X.empty() ? 0.0 : *std::max_element(c.X.begin(), c.X.end()); };
    std::stable_sort(curves.begin(), curves.end(), [&](const auto& a, const auto& b) { return peak(a) > peak(b); });
    const double offset = static_cast<double>(TempOffset);
    // lo tracks the smallest fraction plotted, to set the bottom of the y axis below.
    double lo = 1;
    for (std::size_t k = 0; k < curves.size() && Points.size() > 1; ++k) {
        QCPGraph* g = Chart->addGraph();
        g->setName(ToQ(curves[k].Subject->Name));
        QPen pen(kPalette[k % std::size(kPalette)], 1.6);
        if (k >= std::size(kPalette)) // a second round of the colours, dashed
            pen.setStyle(k >= 2 * std::size(kPalette) ? Qt::DotLine : Qt::DashLine);
        g->setPen(pen);
        QVector<double> x, y;
        for (std::size_t i = 0; i < curves[k].T.size(); ++i) {
            x << curves[k].T[i] - offset;
            y << curves[k].X[i];
            lo = std::min(lo, curves[k].X[i]);
        }
        // The final argument says the keys are already sorted, which holds because the sweep's
        // temperatures rise.
        g->setData(x, y, true);
    }
    const bool drawn = Chart->graphCount() > 0;
    Chart->legend->setVisible(drawn);
    // One state has no curves: no axes left from an earlier range, a line saying why.
    Chart->xAxis->setVisible(drawn);
    Chart->yAxis->setVisible(drawn);
    emptyNote_->setVisible(!drawn);
    emptyNote_->setText(Points.size() > 1 ? QStringLiteral("Нет газов с долей выше порога")
                                          : QStringLiteral("График строится для интервала температур"));
    if (drawn) {
        Chart->rescaleAxes();
        // The bottom of the y axis is half of lo, but lo is not allowed below kCurveThreshold/10 =
        // 1e-6. So lo 1e-4 gives 5e-5, while lo 1e-9 gives 5e-7. Points kept by FractionCurves can
        // fall far below the threshold.
        Chart->yAxis->setRange(std::max(lo, kCurveThreshold / 10) / 2, 1);
    }
    Chart->xAxis->setLabel(QStringLiteral("T, ") + ToQ(TrimText(TempUnitName)));
    Chart->replot();
}

// Builds the rows of the state selected in the combo, with T in the shown unit and p in
// atmospheres placed above the caption row. It is empty when no solved state is selected, which
// makes copying and saving do nothing.
std::vector<std::vector<std::string>> EquilibriumWindow::ShownRows() const
{
    const int index = StateCombo->currentIndex();
    if (index < 0 || index >= static_cast<int>(Points.size()) || !Points[static_cast<std::size_t>(index)].Result)
        return {};
    const EquilibriumResult& r = *Points[static_cast<std::size_t>(index)].Result;
    const char sep = DecimalSeparator();
    auto rows = StateRows(r, kListThreshold, sep);
    std::vector<std::string> header;
    for (const QString& c : Captions())
        header.push_back(FromQ(c));
    rows.insert(rows.begin(), header);
    // The state the table belongs to, so that a copy or a sheet says where it was computed.
    rows.insert(rows.begin(), { "p, " + W("атм"), RealToStrG(7, r.P, sep) });
    rows.insert(rows.begin(), { "T, " + TrimText(TempUnitName), RealToStrG(7, r.T - static_cast<double>(TempOffset), sep) });
    return rows;
}

void EquilibriumWindow::OnCopy()
{
    const auto rows = ShownRows();
    // Copies from row 0 through the last row; rows is not empty here.
    if (!rows.empty())
        QApplication::clipboard()->setText(ToQ(TableClipboardText(rows, 0, rows.size() - 1)));
}

// The selected state always gets its own sheet; a range adds the whole sweep as two more sheets. A
// failed write goes to ReportError instead of being thrown out of the slot.
void EquilibriumWindow::SaveWorkbook(const QString& fileName)
{
    const auto rows = ShownRows();
    if (rows.empty())
        return;
    std::vector<WorkbookSheet> sheets { { "Состав", rows } };
    if (Points.size() > 1) {
        // A range: the whole sweep too, one sheet per quantity.
        const std::string caption = "T, " + TrimText(TempUnitName);
        SweepTables tables = MakeSweepTables(Points, kListThreshold, caption, DecimalSeparator());
        sheets.push_back({ "Количества, моль", std::move(tables.Moles) });
        sheets.push_back({ "Доли в газе", std::move(tables.Fractions) });
    }
    try {
        WriteWorkbook(sheets, fileName.toStdString());
    } catch (const std::exception& e) {
        ReportError(this, e);
    }
}

bool EquilibriumWindow::event(QEvent* e)
{
    // Every UmEvent is consumed here whatever its message; only UM_RECALC does anything.
    if (e->type() == UmEvent::EventType()) {
        if (static_cast<UmEvent*>(e)->Message == UM_RECALC) {
            // Other windows send it too: only the units are shown again, the answer stays.
            TemperatureUnitLabel->setText(ToQ(TempUnitName));
            Chart->xAxis->setLabel(QStringLiteral("T, ") + ToQ(TrimText(TempUnitName)));
            Chart->replot();
        }
        return true;
    }
    return QWidget::event(e);
}

} // namespace termika
