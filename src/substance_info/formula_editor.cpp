/*
 * A modal dialog that starts a new substance of the user's database: a formula typed or entered
 * with on-screen element and digit keys, an aggregate state, two names, a source and a polynomial
 * count. "Далее >>" is enabled only while the formula is non-empty and a state is chosen. OnNext
 * parses the formula and checks the name against the user database and the in-memory list. It then
 * either refills an unsaved substance of the same name and state or adds a new gas or condensed
 * one to the list. After that it closes the dialog and hands the substance to `editNew_`.
 */
#include "substance_info/formula_editor.h"

#include "database/formula.h"
#include "database/new_substance.h"
#include "database/substance.h"
#include "foundation/codepage.h"
#include "foundation/elements_table.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "widgets/error_report.h"
#include "widgets/form_fields.h"
#include "widgets/qtext.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <tuple>

namespace termika {
namespace {

// A group box in the right-hand column, 202 wide and 44 high, at height `y`; callers space them 48
// apart (70, 118, 166). The box belongs to `parent`, and the edit to the box.
QLineEdit* FieldInGroup(QWidget* parent, const QString& caption, int y)
{
    auto* g = new QGroupBox(caption, parent);
    g->setGeometry(515, y, 202, 44);
    auto* e = new QLineEdit(g);
    e->setGeometry(8, 18, 186, 20);
    return e;
}

} // namespace

FormulaEditor::FormulaEditor(
    const DatabaseSet& databases, SubstanceList& list, std::function<void(Substance&)> editNew, QWidget* parent)
    : QDialog(parent)
    , databases_(databases)
    , list_(list)
    , editNew_(std::move(editNew))
{
    setWindowTitle(QStringLiteral("Редактирование формулы вещества"));
    setFixedSize(724, 365);

    FormulaGroup = new QGroupBox(QStringLiteral(" Химическая формула "), this);
    FormulaGroup->setGeometry(4, 4, 507, 300);
    FormulaEdit = new QLineEdit(FormulaGroup);
    FormulaEdit->setMaxLength(20); // the formula field of the index record
    FormulaEdit->setGeometry(356, 124, 147, 22);

    // A key types its caption at the caret, which stays in the formula field.
    auto typing = [this](QToolButton* b) {
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, b] { FormulaEdit->insert(b->text()); });
        return b;
    };
    // PeriodicLayout gives 0 for an empty cell of the table, so only occupied cells get a key,
    // stored under the element's number.
    for (int r = 1; r <= kLayoutRows; ++r)
        for (int c = 1; c <= kLayoutColumns; ++c)
            if (const int n = PeriodicLayout(r, c))
                ElementKeys[n] = typing(ElementKey(FormulaGroup, n, r, c, 5));
    // The digit pad in the free columns right of the noble gases.
    const char* digits = "7894561230";
    QFont keyFont = font();
    keyFont.setBold(true);
    keyFont.setPointSize(8);
    // Three keys per row in the order of `digits` gives a keypad: "789" at y 16, "456" at 41,
    // "123" at 66, and "0" (i = 9) at x 356, y 91, 147 wide, ending at 116, just above the formula
    // field at 124.
    for (int i = 0; i < 10; ++i) {
        QToolButton* b = typing(new QToolButton(FormulaGroup));
        b->setText(QString(QLatin1Char(digits[i])));
        b->setFont(keyFont);
        // Keys of 49 × 25 side by side; "0" is three keys wide.
        b->setGeometry(356 + 49 * (i % 3), 16 + 25 * (i / 3), i < 9 ? 49 : 147, 25);
        DigitKeys[static_cast<std::size_t>(i)] = b;
    }
    BackspaceButton = new QPushButton(QStringLiteral("Забой"), FormulaGroup);
    BackspaceButton->setGeometry(356, 150, 72, 24);
    ClearButton = new QPushButton(QStringLiteral("Очистить"), FormulaGroup);
    ClearButton->setGeometry(431, 150, 72, 24);
    // Without NoFocus, a click would move the caret out of the formula field. "Очистить" keeps its
    // focus and hands it back explicitly instead.
    BackspaceButton->setFocusPolicy(Qt::NoFocus);
    connect(BackspaceButton, &QPushButton::clicked, this, [this] { FormulaEdit->backspace(); });
    connect(ClearButton, &QPushButton::clicked, this, [this] {
        FormulaEdit->clear();
        FormulaEdit->setFocus();
    });

    StateGroup = new QGroupBox(QStringLiteral(" Агрегатное состояние "), this);
    StateGroup->setGeometry(515, 4, 202, 62);
    GasRadio = new QRadioButton(QStringLiteral("газообразное"), StateGroup);
    GasRadio->setGeometry(8, 18, 190, 20);
    CondensedRadio = new QRadioButton(QStringLiteral("конденсированное"), StateGroup);
    CondensedRadio->setGeometry(8, 38, 190, 20);
    // The group is exclusive, and neither radio starts checked, so UpdateOk keeps "Далее >>"
    // disabled until a state is picked.
    state_ = new QButtonGroup(this);
    state_->addButton(GasRadio);
    state_->addButton(CondensedRadio);

    EnglishNameEdit = FieldInGroup(this, QStringLiteral(" Английское название "), 70);
    RussianNameEdit = FieldInGroup(this, QStringLiteral(" Русское название "), 118);
    SourceEdit = FieldInGroup(this, QStringLiteral(" Литературный источник "), 166);
    EnglishNameEdit->setMaxLength(45);
    RussianNameEdit->setMaxLength(45);
    auto* npol = new QGroupBox(QStringLiteral(" Кол-во полиномов "), this);
    npol->setGeometry(515, 214, 202, 48);
    PolyCountSpin = new QSpinBox(npol);
    PolyCountSpin->setGeometry(8, 18, 60, 22);
    // FillNew creates exactly this many empty polynomials.
    PolyCountSpin->setRange(1, kMaxPolys);
    PolyCountSpin->setValue(1);

    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    CancelButton->setGeometry(509, 328, 100, 28);
    NextButton = new QPushButton(QStringLiteral("Далее >>"), this);
    NextButton->setGeometry(616, 328, 100, 28);
    NextButton->setEnabled(false);
    NextButton->setDefault(true);
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(NextButton, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(FormulaEdit, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(state_, &QButtonGroup::buttonToggled, this, [this] { UpdateOk(); });
}

int FormulaEditor::Run()
{
    // Only the four text fields are cleared: the chosen state and the polynomial count carry over
    // from the last run.
    for (QLineEdit* e : { FormulaEdit, RussianNameEdit, EnglishNameEdit, SourceEdit })
        e->clear();
    UpdateOk();
    FormulaEdit->setFocus();
    return exec();
}

void FormulaEditor::UpdateOk()
{
    // Blanks alone count as text here; OnNext trims them and lets the parser refuse the result.
    NextButton->setEnabled(!FormulaEdit->text().isEmpty() && state_->checkedButton());
}

void FormulaEditor::FillNew(
    Substance& s, const std::string& formula, const std::string& name, const Composition& comp, bool gas)
{
    s.Formula = formula;
    s.Name = name;
    s.Comp = comp;
    // Set after copying `comp`, so the state always overrides whatever the parser left in that
    // slot.
    s.Comp[10] = gas ? kStateGas : kStateCondensed;
    s.Mass = CompositionMass(comp);
    // Cut to 45, as the fields' maximum length.
    s.EngName = FromQ(EnglishNameEdit->text()).substr(0, 45);
    s.RusName = FromQ(RussianNameEdit->text()).substr(0, 45);
    s.Source = FromQ(SourceEdit->text());
    s.DbIndex = 0;
    s.IndexPos = -1; // not stored yet: the first write appends it
    s.PolyCount = PolyCountSpin->value();
    // Each polynomial starts with Tmin = Tmax. ApplyPhiRow and ApplyCpRow refuse that unless the
    // temperatures are retyped, so a new polynomial cannot be stored as it is.
    for (int n = 1; n <= s.PolyCount; ++n) {
        PolyRec& p = s.Poly(n);
        p = PolyRec {};
        p.Tmin = p.Tmax = kStandardT;
    }
}

Substance* FormulaEditor::OnNext()
{
    // Guards a call that arrives while the button is disabled.
    if (!NextButton->isEnabled())
        return nullptr;
    const bool gas = GasRadio->isChecked();
    std::unique_ptr<Substance> s;
    try {
        const std::string formula = TrimText(FromQ(FormulaEdit->text()));
        const Composition comp = ParseFormula(formula);
        std::vector<std::string> taken;
        try {
            // An exception leaves `taken` empty, so only the names in the list are checked.
            taken = NamesInDatabase(databases_, 0);
        } catch (const Error&) {
            // An unreadable user database is reported when the substance is written.
        }
        // A substance entered before but never written holds its name in memory only: entered
        // again with the same state, it is taken up anew instead of being refused.
        Substance* unsaved = nullptr;
        for (std::size_t i = 0; i < list_.Count(); ++i) {
            Substance& other = list_.At(i);
            // The matching unsaved substance is kept out of `taken`, so CheckNewName does not
            // refuse its own name; with several matches the last one is reused.
            if (other.DbIndex == 0 && other.IndexPos < 0 && other.IsGas() == gas
                && other.Name == SubstanceNameOf(formula, 0))
                unsaved = &other;
            else
                taken.push_back(other.Name);
        }
        const std::string name = CheckNewName(formula, taken);
        // The names go to the database's code page when written: refused now, not at "Сохранить".
        CheckNameForDatabase(FromQ(RussianNameEdit->text()));
        CheckNameForDatabase(FromQ(EnglishNameEdit->text()));
        // The reused substance stays in the list once: FillNew overwrites every field and resets
        // its polynomials.
        if (unsaved) {
            FillNew(*unsaved, formula, name, comp, gas);
            accept();
            if (editNew_)
                editNew_(*unsaved);
            return unsaved;
        }
        if (gas)
            s = std::make_unique<GasSubstance>();
        else
            s = std::make_unique<CondSubstance>();
        FillNew(*s, formula, name, comp, gas);
    } catch (const Error& e) {
        ReportError(this, e);
        FormulaEdit->setFocus();
        return nullptr;
    }
    // `s` is set here, since every path through the try either returned or created it. The list
    // takes ownership, and the dialog is accepted before `editNew_` runs, so it is closed by the
    // time the substance is edited.
    Substance& added = list_.Add(std::move(s));
    accept();
    if (editNew_)
        editNew_(added);
    return &added;
}

} // namespace termika
