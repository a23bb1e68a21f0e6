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

    QLineEdit* FieldInGroup(QWidget* parent, const QString& caption, int y)
    {
        auto* g = new QGroupBox(caption, parent);
        g->setGeometry(515, y, 202, 44);
        auto* e = new QLineEdit(g);
        e->setGeometry(8, 18, 186, 20);
        return e;
    }

} // namespace

FormulaEditor::FormulaEditor(const DatabaseSet& databases, SubstanceList& list, std::function<void(Substance&)> editNew,
    QWidget* parent)
    : QDialog(parent)
    , databases_(databases)
    , list_(list)
    , editNew_(std::move(editNew))
{
    setWindowTitle(QStringLiteral("Редактирование формулы вещества"));
    setFixedSize(724, 365);

    GB = new QGroupBox(QStringLiteral(" Химическая формула "), this);
    GB->setGeometry(4, 4, 507, 300);
    Edit1 = new QLineEdit(GB);
    Edit1->setMaxLength(20); // the formula field of the index record
    Edit1->setGeometry(356, 124, 147, 22);

    // A key types its caption at the caret, which stays in the formula field.
    auto typing = [this](QToolButton* b) {
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, b] { Edit1->insert(b->text()); });
        return b;
    };
    for (int r = 1; r <= kLayoutRows; ++r)
        for (int c = 1; c <= kLayoutColumns; ++c)
            if (const int n = PeriodicLayout(r, c))
                ElementKeys[n] = typing(ElementKey(GB, n, r, c, 5));
    // The digit pad in the free columns right of the noble gases.
    const char* digits = "7894561230";
    QFont keyFont = font();
    keyFont.setBold(true);
    keyFont.setPointSize(8);
    for (int i = 0; i < 10; ++i) {
        QToolButton* b = typing(new QToolButton(GB));
        b->setText(QString(QLatin1Char(digits[i])));
        b->setFont(keyFont);
        // Keys of 49 × 25 side by side; "0" is three keys wide.
        b->setGeometry(356 + 49 * (i % 3), 16 + 25 * (i / 3), i < 9 ? 49 : 147, 25);
        SpeedButtons[static_cast<std::size_t>(i)] = b;
    }
    std::tie(SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6, SpeedButton7,
        SpeedButton8, SpeedButton9, SpeedButton10)
        = std::tuple(SpeedButtons[0], SpeedButtons[1], SpeedButtons[2], SpeedButtons[3], SpeedButtons[4],
            SpeedButtons[5], SpeedButtons[6], SpeedButtons[7], SpeedButtons[8], SpeedButtons[9]);
    bsButton = new QPushButton(QStringLiteral("Забой"), GB);
    bsButton->setGeometry(356, 150, 72, 24);
    ClrButton = new QPushButton(QStringLiteral("Очистить"), GB);
    ClrButton->setGeometry(431, 150, 72, 24);
    bsButton->setFocusPolicy(Qt::NoFocus);
    connect(bsButton, &QPushButton::clicked, this, [this] { Edit1->backspace(); });
    connect(ClrButton, &QPushButton::clicked, this, [this] {
        Edit1->clear();
        Edit1->setFocus();
    });

    AgrSost = new QGroupBox(QStringLiteral(" Агрегатное состояние "), this);
    AgrSost->setGeometry(515, 4, 202, 62);
    Gas = new QRadioButton(QStringLiteral("газообразное"), AgrSost);
    Gas->setGeometry(8, 18, 190, 20);
    Cond = new QRadioButton(QStringLiteral("конденсированное"), AgrSost);
    Cond->setGeometry(8, 38, 190, 20);
    state_ = new QButtonGroup(this);
    state_->addButton(Gas);
    state_->addButton(Cond);

    Edit3 = FieldInGroup(this, QStringLiteral(" Английское название "), 70);
    Edit2 = FieldInGroup(this, QStringLiteral(" Русское название "), 118);
    Edit4 = FieldInGroup(this, QStringLiteral(" Литературный источник "), 166);
    Edit3->setMaxLength(45);
    Edit2->setMaxLength(45);
    auto* npol = new QGroupBox(QStringLiteral(" Кол-во полиномов "), this);
    npol->setGeometry(515, 214, 202, 48);
    Npol = new QSpinBox(npol);
    Npol->setGeometry(8, 18, 60, 22);
    Npol->setRange(1, kMaxPolys);
    Npol->setValue(1);

    Cancel = new QPushButton(QStringLiteral("Отмена"), this);
    Cancel->setGeometry(509, 328, 100, 28);
    OkButton = new QPushButton(QStringLiteral("Далее >>"), this);
    OkButton->setGeometry(616, 328, 100, 28);
    OkButton->setEnabled(false);
    OkButton->setDefault(true);
    connect(Cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(state_, &QButtonGroup::buttonToggled, this, [this] { UpdateOk(); });
}

int FormulaEditor::Run()
{
    for (QLineEdit* e : { Edit1, Edit2, Edit3, Edit4 })
        e->clear();
    UpdateOk();
    Edit1->setFocus();
    return exec();
}

void FormulaEditor::UpdateOk() { OkButton->setEnabled(!Edit1->text().isEmpty() && state_->checkedButton()); }

void FormulaEditor::FillNew(Substance& s, const std::string& formula, const std::string& name, const Composition& comp, bool gas)
{
    s.Formula = formula;
    s.Name = name;
    s.Comp = comp;
    s.Comp[10] = gas ? kStateGas : kStateCondensed;
    s.Mass = CompositionMass(comp);
    s.EngName = FromQ(Edit3->text()).substr(0, 45);
    s.RusName = FromQ(Edit2->text()).substr(0, 45);
    s.Source = FromQ(Edit4->text());
    s.DbIndex = 0;
    s.IndexPos = -1; // not stored yet: the first write appends it
    s.PolyCount = Npol->value();
    for (int n = 1; n <= s.PolyCount; ++n) {
        PolyRec& p = s.Poly(n);
        p = PolyRec {};
        p.Tmin = p.Tmax = kStandardT;
    }
}

Substance* FormulaEditor::OkButtonClick()
{
    if (!OkButton->isEnabled())
        return nullptr;
    const bool gas = Gas->isChecked();
    std::unique_ptr<Substance> s;
    try {
        const std::string formula = TrimText(FromQ(Edit1->text()));
        const Composition comp = ParseFormula(formula);
        std::vector<std::string> taken;
        try {
            taken = NamesInDatabase(databases_, 0);
        } catch (const Error&) {
            // An unreadable user database is reported when the substance is written.
        }
        // A substance entered before but never written holds its name in memory only: entered
        // again with the same state, it is taken up anew instead of being refused.
        Substance* unsaved = nullptr;
        for (std::size_t i = 0; i < list_.Count(); ++i) {
            Substance& other = list_.At(i);
            if (other.DbIndex == 0 && other.IndexPos < 0 && other.IsGas() == gas
                && other.Name == SubstanceNameOf(formula, 0))
                unsaved = &other;
            else
                taken.push_back(other.Name);
        }
        const std::string name = CheckNewName(formula, taken);
        // The names go to the database's code page when written: refused now, not at "Сохранить".
        CheckNameForDatabase(FromQ(Edit2->text()));
        CheckNameForDatabase(FromQ(Edit3->text()));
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
        Edit1->setFocus();
        return nullptr;
    }
    Substance& added = list_.Add(std::move(s));
    accept();
    if (editNew_)
        editNew_(added);
    return &added;
}

} // namespace termika
