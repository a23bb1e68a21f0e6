/*
 * Implements the reaction window's widget: the constructor builds the layout and connects every
 * edit to a recalculation. OnEquationChanged runs RecalculateReaction on the current texts, keeps
 * the parsed reaction in Current with the error position, fills the labels and read-outs, and
 * always ends by calling OnRangeChanged. That method rebuilds the table from Current and the three
 * range fields into rows_, which OnCopy and SaveWorkbook then reuse without recomputing. Send
 * turns the function chosen in the list into an Expr line for a graph or a table. A UM_RECALC
 * event redraws the unit labels and recomputes everything in the new units.
 */
#include "reactions/reaction_window.h"

#include "foundation/codepage.h"
#include "foundation/numtext.h"
#include "foundation/units.h"
#include "reactions/reaction_model.h"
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
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace termika {
namespace {

// Incremented only in the constructor and never decremented, so a closed window's number is not
// given again.
int ReactionWindowCount = 0; // windows created in this run; numbers are never reused

// Rows the window's own table shows at most; a longer table belongs in a table window.
constexpr std::size_t kMaxWindowRows = 10001;

// The functions the window sends, in the order of its list.
const std::pair<const char*, ReactionFunction> kFunctions[] = {
    { "ΔG — энергия Гиббса", ReactionFunction::G },
    { "ΔH — энтальпия", ReactionFunction::H },
    { "ΔS — энтропия", ReactionFunction::S },
    { "ΔCp — теплоёмкость", ReactionFunction::Cp },
    { "ΔФ — приведённая энергия Гиббса", ReactionFunction::Phi },
    { "ln K", ReactionFunction::LnK },
    { "lg K", ReactionFunction::LgK },
    { "K — константа равновесия", ReactionFunction::K },
};

// The equation as the core reads it: arrows become "=" one character for one.
std::string EquationText(const QString& text)
{
    // The conversion into the program's code page can throw on characters it cannot hold.
    // OnEquationChanged catches that around its call.
    return FromQ(QString::fromStdString(ArrowsToEquals(text.toStdString())));
}

} // namespace

ReactionWindow::ReactionWindow(const ToolsContext& context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
{
    ++ReactionWindowCount;
    setWindowTitle(QStringLiteral("Реакция ") + QString::number(ReactionWindowCount));
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(8, 8, 8, 8);

    // The equation.
    auto* equationRow = new QHBoxLayout;
    equationRow->addWidget(new QLabel(QStringLiteral("Уравнение:"), this));
    EquationEdit = new QLineEdit(this);
    // The equation is capped at the length an Expr line accepts.
    EquationEdit->setMaxLength(static_cast<int>(Expr::kMaxTextLength));
    EquationEdit->setPlaceholderText(QStringLiteral("например  CaCO3[к] = CaO[к] + CO2   или   CH4 + O2 = CO2 + H2O"));
    EquationEdit->setToolTip(
        QStringLiteral("Вещества через «+», части через «=» или «->»; коэффициенты (2, 0.5, 1/2) можно не писать — "
                       "тогда они подбираются. H2O — газ, H2O[к] — конденсированное, H2O_1 — вещество базы 1"));
    equationRow->addWidget(EquationEdit, 1);
    ErrorButton = new QPushButton(QStringLiteral("ошибка"), this);
    ErrorButton->setToolTip(QStringLiteral("курсор — на место ошибки"));
    HelpButton = new QPushButton(QStringLiteral("?"), this);
    HelpButton->setFixedWidth(28);
    HelpButton->setToolTip(QStringLiteral("Справка"));
    equationRow->addWidget(ErrorButton);
    equationRow->addWidget(HelpButton);
    top->addLayout(equationRow);

    CaretLabel = new QLabel(this);
    // A fixed-width font makes the spaces before "^" line up with the characters of the equation
    // printed above them.
    CaretLabel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    CaretLabel->setTextFormat(Qt::PlainText);
    CaretLabel->setVisible(false);
    // The caret and error lines keep their room when empty, so nothing below them jumps.
    QSizePolicy keep = CaretLabel->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    CaretLabel->setSizePolicy(keep);
    // Two lines are reserved: the equation copy and the caret line under it.
    CaretLabel->setMinimumHeight(2 * CaretLabel->fontMetrics().lineSpacing()); // the equation and its caret
    top->addWidget(CaretLabel);
    ErrorLabel = new QLabel(this);
    ErrorLabel->setWordWrap(true);
    ErrorLabel->setMinimumHeight(2 * ErrorLabel->fontMetrics().lineSpacing());
    ErrorLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette red = ErrorLabel->palette();
    red.setColor(QPalette::WindowText, QColor(200, 0, 0));
    ErrorLabel->setPalette(red);
    top->addWidget(ErrorLabel);
    EquationLabel = new QLabel(this);
    EquationLabel->setTextFormat(Qt::RichText);
    QFont big = EquationLabel->font();
    big.setPointSizeF(big.pointSizeF() * 1.35);
    EquationLabel->setFont(big);
    EquationLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    EquationLabel->setMinimumHeight(34);
    top->addWidget(EquationLabel);

    // The functions at one temperature.
    auto* atBox = new QGroupBox(QStringLiteral("При температуре"), this);
    auto* at = new QGridLayout(atBox);
    TemperatureEdit = new QLineEdit(atBox);
    TemperatureEdit->setFixedWidth(100);
    TemperatureEdit->setToolTip(QStringLiteral("двойной щелчок — калькулятор"));
    TemperatureUnitLabel = new QLabel(atBox);
    at->addWidget(new QLabel(QStringLiteral("T ="), atBox), 0, 0);
    at->addWidget(TemperatureEdit, 0, 1);
    at->addWidget(TemperatureUnitLabel, 0, 2);
    // Units after the energy unit's name, set again when the units change.
    const auto readout = [this, atBox, at](const QString& caption, const QString& perUnit, int row, int column) {
        auto* edit = new QLineEdit(atBox);
        edit->setReadOnly(true);
        edit->setMinimumWidth(120);
        at->addWidget(new QLabel(caption, atBox), row, column, Qt::AlignRight);
        at->addWidget(edit, row, column + 1);
        auto* unit = new QLabel(atBox);
        if (!perUnit.isEmpty())
            EnergyUnitLabels.append({ unit, perUnit });
        at->addWidget(unit, row, column + 2);
        return edit;
    };
    HEdit = readout(QStringLiteral("ΔH ="), QStringLiteral("/моль"), 1, 0);
    SEdit = readout(QStringLiteral("ΔS ="), QStringLiteral("/(моль·K)"), 2, 0);
    CpEdit = readout(QStringLiteral("ΔCp ="), QStringLiteral("/(моль·K)"), 3, 0);
    GEdit = readout(QStringLiteral("ΔG ="), QStringLiteral("/моль"), 1, 3);
    KEdit = readout(QStringLiteral("K ="), QString(), 2, 3);
    LgKEdit = readout(QStringLiteral("lg K ="), QString(), 3, 3);
    // The read-outs fill columns 0–5; stretching column 6 keeps both groups packed to the left.
    at->setColumnStretch(6, 1);
    EquilibriumLabel = new QLabel(atBox);
    QFont bold = EquilibriumLabel->font();
    bold.setBold(true);
    EquilibriumLabel->setFont(bold);
    EquilibriumLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    at->addWidget(EquilibriumLabel, 4, 0, 1, 7);
    RangeWarningLabel = new QLabel(atBox);
    RangeWarningLabel->setWordWrap(true);
    QPalette blue = RangeWarningLabel->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    RangeWarningLabel->setPalette(blue);
    at->addWidget(RangeWarningLabel, 5, 0, 1, 7);
    top->addWidget(atBox);

    // The table over a range.
    auto* tableBox = new QGroupBox(QStringLiteral("Таблица"), this);
    auto* table = new QVBoxLayout(tableBox);
    auto* range = new QHBoxLayout;
    const auto rangeEdit = [tableBox, range](const QString& caption) {
        range->addWidget(new QLabel(caption, tableBox));
        auto* edit = new QLineEdit(tableBox);
        edit->setFixedWidth(90);
        range->addWidget(edit);
        return edit;
    };
    FromEdit = rangeEdit(QStringLiteral("от"));
    ToEdit = rangeEdit(QStringLiteral("до"));
    StepEdit = rangeEdit(QStringLiteral("шаг"));
    range->addStretch(1);
    CopyButton = new QPushButton(QStringLiteral("копировать"), tableBox);
    CopyButton->setToolTip(QStringLiteral("таблица в буфер обмена"));
    SaveButton = new QPushButton(QStringLiteral("книга Excel..."), tableBox);
    SaveButton->setToolTip(QStringLiteral("сохранить таблицу как книгу Excel"));
    range->addWidget(CopyButton);
    range->addWidget(SaveButton);
    table->addLayout(range);
    TableErrorLabel = new QLabel(tableBox);
    // The table's error line reuses the red palette built for ErrorLabel.
    TableErrorLabel->setPalette(red);
    TableErrorLabel->setVisible(false);
    table->addWidget(TableErrorLabel);
    ValuesTable = new QTableWidget(tableBox);
    ValuesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ValuesTable->verticalHeader()->setVisible(false);
    ValuesTable->verticalHeader()->setDefaultSectionSize(20);
    ValuesTable->horizontalHeader()->setStretchLastSection(true);
    table->addWidget(ValuesTable, 1);
    top->addWidget(tableBox, 1);

    // Sending a function on.
    auto* send = new QHBoxLayout;
    send->addWidget(new QLabel(QStringLiteral("Функция реакции:"), this));
    FunctionCombo = new QComboBox(this);
    // The list is filled in kFunctions order, so the list's index in Send picks the matching
    // ReactionFunction.
    for (const auto& [caption, f] : kFunctions)
        FunctionCombo->addItem(QString::fromUtf8(caption));
    send->addWidget(FunctionCombo, 1);
    GraphButton = new QPushButton(QStringLiteral("на график"), this);
    GraphButton->setToolTip(QStringLiteral("нанести функцию реакции на график"));
    TableButton = new QPushButton(QStringLiteral("в таблицу"), this);
    TableButton->setToolTip(QStringLiteral("добавить функцию реакции столбцом в таблицу"));
    send->addWidget(GraphButton);
    send->addWidget(TableButton);
    top->addLayout(send);

    const char sep = DecimalSeparator();
    // The temperature keypad accepts only values whose kelvin equivalent is positive, the same
    // rule RecalculateReaction applies. The range fields get keypads without a check.
    TemperatureKeypad = new KeypadField(TemperatureEdit, [](long double x) { return x + TempOffset > 0; });
    for (QLineEdit* e : { FromEdit, ToEdit, StepEdit })
        new KeypadField(e);
    // Unit labels are set before the default texts, which are written in the current unit.
    ShowUnits();
    TemperatureEdit->setText(ToQ(StandardTemperatureText(sep)));
    // The default range, 300 K to 1500 K, is converted into the shown unit, with a step of 100.
    FromEdit->setText(ToQ(RealToStrF2(static_cast<double>(300 - TempOffset), sep)));
    ToEdit->setText(ToQ(RealToStrF2(static_cast<double>(1500 - TempOffset), sep)));
    StepEdit->setText(QStringLiteral("100"));

    // Texts are set above before these connections exist, so no signal fires during construction.
    // The explicit OnEquationChanged at the end fills the initial state instead.
    connect(EquationEdit, &QLineEdit::textChanged, this, [this] { OnEquationChanged(); });
    // A temperature change reruns the whole calculation, including parsing the equation again.
    connect(TemperatureEdit, &QLineEdit::textChanged, this, [this] { OnEquationChanged(); });
    for (QLineEdit* e : { FromEdit, ToEdit, StepEdit })
        connect(e, &QLineEdit::textChanged, this, [this] { OnRangeChanged(); });
    connect(ErrorButton, &QPushButton::clicked, this, [this] { OnShowError(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] {
        if (context_.ShowHelp)
            context_.ShowHelp(kHelpReaction);
    });
    connect(CopyButton, &QPushButton::clicked, this, [this] { OnCopy(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] {
        const QString name
            = AskSaveFileName(this, QStringLiteral("Книга Excel (*.xlsx);;все файлы (*)"), QStringLiteral("xlsx"));
        if (!name.isEmpty())
            SaveWorkbook(name);
    });
    AddScopedShortcut(this, QKeySequence::Save, SaveButton);
    connect(GraphButton, &QPushButton::clicked, this, [this] { Send(true); });
    connect(TableButton, &QPushButton::clicked, this, [this] { Send(false); });
    OnEquationChanged();
    resize(880, 640);
}

ReactionWindow::~ReactionWindow() = default;

void ReactionWindow::OnEquationChanged()
{
    ReactionOutcome o;
    const QString shownText = EquationEdit->text();
    try {
        // RecalculateReaction catches its own faults. This catch is for the conversion of the
        // equation text done in EquationText.
        o = RecalculateReaction(EquationText(shownText), TemperatureEdit->text().toStdString(), DecimalSeparator());
    } catch (const std::exception& e) { // a character the program's code page cannot hold
        o.Error = e.what();
    }
    // On any fault Current becomes empty, which disables sending and leaves the table empty.
    Current = o.Parsed;
    errorPosition_ = o.ErrorPosition;
    ErrorLabel->setText(ToQ(o.Error));
    // ErrorPosition counts from 1. For position 5 the caret line has four spaces and then "^"
    // under the fifth character. The clamp puts the caret at most one place past the end of the
    // text.
    if (o.ErrorPosition > 0 && !o.Parsed) {
        const int caret = std::min(o.ErrorPosition - 1, static_cast<int>(shownText.size()));
        // A pasted tab shown as one blank keeps the caret under its character.
        CaretLabel->setText(QString(shownText).replace(QLatin1Char('\t'), QLatin1Char(' ')) + QLatin1Char('\n')
            + QString(caret, QLatin1Char(' ')) + QLatin1Char('^'));
        CaretLabel->setVisible(true);
    } else {
        CaretLabel->clear();
        CaretLabel->setVisible(false);
    }
    EquationLabel->setText(ToQ(o.EquationHtml));
    EquationLabel->setToolTip(Current ? ToQ(Current->Equation()) : QString());
    // Each read-out is set even when its string is empty, so values from an earlier equation are
    // cleared.
    const std::pair<QLineEdit*, const std::string*> readouts[] = { { CpEdit, &o.Cp }, { HEdit, &o.H }, { SEdit, &o.S },
        { GEdit, &o.G }, { LgKEdit, &o.LgK }, { KEdit, &o.K } };
    for (const auto& [edit, text] : readouts) {
        edit->setText(ToQ(*text));
        QPalette p = edit->palette();
        // The colour is set back to black explicitly, otherwise blue would remain after an
        // out-of-range temperature.
        p.setColor(QPalette::Text, o.OutOfRange ? QColor(0, 0, 255) : QColor(0, 0, 0));
        edit->setPalette(p);
    }
    EquilibriumLabel->setText(ToQ(o.Equilibrium));
    RangeWarningLabel->setText(o.OutOfRangeTerms.empty()
            ? QString()
            : QStringLiteral("Вне интервалов своих полиномов: ") + ToQ(o.OutOfRangeTerms));
    // Only a parse fault with a place gives a positive position. Temperature faults and
    // coefficient-range faults leave the button disabled.
    ErrorButton->setEnabled(o.ErrorPosition > 0);
    GraphButton->setEnabled(Current.has_value());
    TableButton->setEnabled(Current.has_value());
    // Current may have changed, so the table is rebuilt after every recalculation.
    OnRangeChanged();
}

void ReactionWindow::ShowUnits()
{
    TemperatureUnitLabel->setText(ToQ(TempUnitName));
    for (const auto& [label, perUnit] : EnergyUnitLabels)
        label->setText(ToQ(EnergyUnitName) + perUnit);
}

void ReactionWindow::OnRangeChanged()
{
    // Everything is reset first, so every early return below leaves an empty table showing its
    // captions, with copy and save disabled.
    rows_.clear();
    TableErrorLabel->setVisible(false);
    ValuesTable->clear();
    const auto header = ReactionTableHeaderUtf8();
    ValuesTable->setColumnCount(static_cast<int>(header.size()));
    QStringList captions;
    for (const std::string& h : header)
        captions << QString::fromStdString(h);
    ValuesTable->setHorizontalHeaderLabels(captions);
    ValuesTable->setRowCount(0);
    ValuesTable->resizeColumnsToContents(); // an empty table shows its whole captions
    CopyButton->setEnabled(false);
    SaveButton->setEnabled(false);
    if (!Current)
        return;
    std::vector<bool> outOfRange;
    try {
        const double from = StrToReal(FromEdit->text().toStdString());
        const double to = StrToReal(ToEdit->text().toStdString());
        const double step = StrToReal(StepEdit->text().toStdString());
        // The row count is checked before any values are computed. From 300 to 1500 with step 0.1
        // gives 12001 rows, above the limit, so the fault is shown instead. Other bad ranges are
        // left to ReactionTableRows, whose Error is caught below.
        if (step > 0 && to >= from && (to - from) / step + 1 > static_cast<double>(kMaxWindowRows))
            throw Error(W("В окне не больше ") + std::to_string(kMaxWindowRows - 1)
                + W(" строк: увеличьте шаг или пошлите функцию в таблицу"));
        rows_ = ReactionTableRows(*Current, from, to, step, DecimalSeparator(), &outOfRange);
    } catch (const MathError&) {
        TableErrorLabel->setText(QStringLiteral("Начало, конец и шаг — числа"));
        TableErrorLabel->setVisible(true);
        return;
    } catch (const std::exception& e) {
        TableErrorLabel->setText(ToQ(e.what()));
        TableErrorLabel->setVisible(true);
        return;
    }
    ValuesTable->setRowCount(static_cast<int>(rows_.size()));
    for (std::size_t r = 0; r < rows_.size(); ++r)
        for (std::size_t c = 0; c < rows_[r].size(); ++c) {
            auto* item = new QTableWidgetItem(ToQ(rows_[r][c]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The T column in the first position stays black; only function values of flagged rows
            // turn blue.
            if (c > 0 && outOfRange[r])
                item->setForeground(QColor(0, 0, 255));
            ValuesTable->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    ValuesTable->resizeColumnsToContents();
    CopyButton->setEnabled(true);
    SaveButton->setEnabled(true);
}

void ReactionWindow::OnShowError()
{
    if (errorPosition_ <= 0)
        return;
    EquationEdit->setFocus();
    // The 1-based fault position becomes a 0-based cursor position, clamped the same way as the
    // caret line.
    EquationEdit->setCursorPosition(std::min(errorPosition_ - 1, static_cast<int>(EquationEdit->text().size())));
}

void ReactionWindow::Send(bool toGraph)
{
    if (!Current)
        return;
    try {
        // The list was filled from kFunctions, so its current index selects the same entry.
        const ReactionFunction f = kFunctions[FunctionCombo->currentIndex()].second;
        const std::string text = Current->FunctionText(f);
        // Many long substance names can make the function text exceed an expression line's limit.
        // The throw is reported by the catch below.
        Expr::CheckLength(text); // a reaction of many long names
        auto e = std::make_unique<Expr>(FoundSubstances);
        e->SetText(text);
        // The expression is checked before it is handed on, so its fault is reported from this
        // window.
        e->CheckError();
        if (toGraph)
            PlotExpression(context_.Graphs, ReactionLineName(*Current, f), std::move(e));
        else {
            // A new table over the window's own range, with the digits the window shows.
            const TableOrigin origin { FromEdit->text(), ToEdit->text(), StepEdit->text(), 7 };
            // The new table gets this window's range texts and its seven significant digits.
            TabulateExpression(context_.Tables, ReactionLineName(*Current, f), std::move(e), &origin);
        }
    } catch (const std::exception& e) {
        ReportError(this, e);
    }
}

void ReactionWindow::OnCopy()
{
    // The check is needed because size() - 1 below would wrap around for an empty table.
    if (rows_.empty())
        return;
    QString text;
    QStringList header;
    for (const std::string& h : ReactionTableHeaderUtf8())
        header << QString::fromStdString(h);
    // The header is tab-separated and ends in CR LF, followed by the rows from the first to the
    // last inclusive.
    text = header.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    text += ToQ(TableClipboardText(rows_, 0, rows_.size() - 1));
    QApplication::clipboard()->setText(text);
}

void ReactionWindow::SaveWorkbook(const QString& fileName)
{
    try {
        // The header forms the first row of the book, followed by the rows as shown. The button is
        // enabled only after the table has been filled.
        std::vector<std::vector<std::string>> rows { ReactionTableHeaderUtf8() };
        rows.insert(rows.end(), rows_.begin(), rows_.end());
        WriteTableWorkbook(rows, fileName.toStdString(), nullptr, true);
    } catch (const std::exception& e) {
        ReportError(this, e);
    }
}

bool ReactionWindow::event(QEvent* e)
{
    // Any UmEvent is consumed, but only UM_RECALC acts. Units are relabelled first, then
    // everything is recomputed so that values and table follow the new units.
    if (e->type() == UmEvent::EventType()) {
        if (static_cast<UmEvent*>(e)->Message == UM_RECALC) {
            ShowUnits();
            OnEquationChanged();
        }
        return true;
    }
    return QWidget::event(e);
}

} // namespace termika
