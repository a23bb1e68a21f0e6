/*
 * Builds the vapour pressure window with fixed pixel geometry and keeps its read-out in step with
 * its inputs: each change of the temperature text, the unit, the logarithm check or the all-forms
 * check calls Recalculate. Recalculate asks the vapour model for a reading of either the single
 * gas partner or the total over every form, fills the forms table and colours the read-out by the
 * reading's state. SetSubstance, reached through the chooser, stores the condensed substance,
 * looks up its partner and forms in FoundSubstances, and recalculates. The graph and table buttons
 * compile an expression of temperature and hand it to the context's graphs or tables; with every
 * form, a menu first picks the total or one form.
 */
#include "tools/vapour_pressure_window.h"

#include "foundation/numtext.h"
#include "foundation/units.h"
#include "tools/calc_model.h"
#include "tools/substance_chooser.h"
#include "widgets/error_report.h"
#include "widgets/grid.h"
#include "widgets/keypad.h"
#include "widgets/mdi_placement.h"
#include "widgets/qtext.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace termika {
namespace {
// The counter only grows, so a new window's title number is one more than the last, even after
// earlier windows are closed.
int VapourCount = 0; // these windows created in this run, apart from the calculators
} // namespace

VapourPressureWindow::VapourPressureWindow(const ToolsContext& context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
{
    ++VapourCount;
    // For example, the third window opened in a run gets a title ending in " - 3".
    setWindowTitle(QStringLiteral("Давление насыщенных паров - ") + QString::number(VapourCount));
    // The size is fixed; only the all-forms toggle changes the height, between kHeight and
    // kHeightWithForms.
    setFixedSize(430, kHeight);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(8);
    setFont(bold);
    auto* l1 = new QLabel(QStringLiteral("Исходное вещество"), this);
    l1->setGeometry(10, 10, 160, 22);
    SubstanceButton = new QPushButton(QStringLiteral("Выберите вещество"), this);
    SubstanceButton->setGeometry(170, 8, 250, 26);
    TemperatureLabel = new QLabel(QStringLiteral("Температура, ") + ToQ(TempUnitName), this);
    TemperatureLabel->setGeometry(10, 44, 160, 22);
    TemperatureEdit = new QLineEdit(QStringLiteral("300"), this);
    TemperatureEdit->setGeometry(170, 42, 120, 24);
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setGeometry(6, 74, 418, 4);

    auto* pressure = new QGroupBox(QStringLiteral(" Давление пара "), this);
    pressure->setGeometry(10, 82, 200, 120);
    // This placeholder never stays visible: the setText on TemperatureEdit and the Recalculate
    // call at the end of the constructor both overwrite it.
    PressureEdit = new QLineEdit(QStringLiteral("EditP"), pressure);
    PressureEdit->setGeometry(10, 24, 180, 24);
    PressureEdit->setReadOnly(true);
    GraphButton = new QPushButton(QStringLiteral("График"), pressure);
    GraphButton->setGeometry(10, 60, 86, 26);
    TableButton = new QPushButton(QStringLiteral("Таблица"), pressure);
    TableButton->setGeometry(104, 60, 86, 26);

    auto* units = new QGroupBox(QStringLiteral(" Единица измерения давления "), this);
    units->setGeometry(220, 82, 200, 120);
    auto* group = new QButtonGroup(this);
    const char* captions[] = { "паскаль", "мм. рт. ст.", "атмосфера" };
    // The loop index is both the button-group id and the PressureUnit value (Pascal 0,
    // MillimetreHg 1, Atmosphere 2), and Recalculate relies on that when it indexes UnitRadios by
    // the unit.
    for (int k = 0; k < 3; ++k) {
        UnitRadios[k] = new QRadioButton(QString::fromUtf8(captions[k]), units);
        UnitRadios[k]->setGeometry(12, 24 + 28 * k, 180, 22);
        group->addButton(UnitRadios[k], k);
    }
    // Pascal and the decimal logarithm are the defaults of a new window.
    UnitRadios[0]->setChecked(true);
    LogarithmCheck = new QCheckBox(QStringLiteral("десятичный логарифм давления"), this);
    LogarithmCheck->setGeometry(10, 214, 235, 22);
    LogarithmCheck->setChecked(true);
    AllFormsCheck = new QCheckBox(QStringLiteral("все формы пара"), this);
    AllFormsCheck->setGeometry(250, 214, 170, 22);
    AllFormsCheck->setToolTip(QStringLiteral("Общее давление всех газов, состав которых кратен составу вещества "
                                             "(S2 … S8 над серой, Na2 над натрием)"));
    FormsTable = new QTableWidget(this);
    FormsTable->setGeometry(10, 244, 410, 166);
    QFont plain = font();
    plain.setBold(false);
    FormsTable->setFont(plain);
    // Eight rows (sulfur's S … S8) without a scroll bar.
    SetUpGrid(FormsTable, { QStringLiteral("форма"), QStringLiteral("p"), QStringLiteral("доля, %") }, {}, 17,
        QAbstractItemView::ContiguousSelection, true);
    FormsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The table stays hidden until AllFormsCheck is turned on; Recalculate fills its rows only in
    // that mode.
    FormsTable->hide();

    connect(SubstanceButton, &QPushButton::clicked, this, [this] { OnChooseSubstance(); });
    connect(GraphButton, &QPushButton::clicked, this, [this] { SendToGraphOrTable(true); });
    connect(TableButton, &QPushButton::clicked, this, [this] { SendToGraphOrTable(false); });
    // idClicked fires once per click, whereas toggled would also fire for the button that is
    // switched off.
    connect(group, &QButtonGroup::idClicked, this, [this] { Recalculate(); });
    connect(LogarithmCheck, &QCheckBox::toggled, this, [this] { Recalculate(); });
    connect(AllFormsCheck, &QCheckBox::toggled, this, [this](bool on) {
        // The window grows by the table of forms and gives the room back without it.
        setFixedSize(430, on ? kHeightWithForms : kHeight);
        FormsTable->setVisible(on);
        // The frame needs resizing only when the window sits in an MDI sub-window; a window with
        // any other parent just changes its own fixed size.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            sub->adjustSize();
            PlaceInside(sub, false); // grown near the area's bottom: moved up into view
        }
        Recalculate();
    });
    // This is connected before the setText below, so replacing the initial "300" with the standard
    // temperature already recalculates; the explicit call after it makes sure there is a reading
    // whatever that text is.
    connect(TemperatureEdit, &QLineEdit::textChanged, this, [this] { Recalculate(); });
    TemperatureEdit->setText(ToQ(StandardTemperatureText(DecimalSeparator())));
    Recalculate();
    // The keypad accepts only values above zero.
    TemperatureKeypad = new KeypadField(TemperatureEdit, [](long double x) { return x > 0; });
}

VapourPressureWindow::~VapourPressureWindow() = default;

// Millimetres of mercury is checked first, then atmospheres; with neither button checked the
// result is pascal.
PressureUnit VapourPressureWindow::Unit() const
{
    return UnitRadios[1]->isChecked() ? PressureUnit::MillimetreHg
        : UnitRadios[2]->isChecked()  ? PressureUnit::Atmosphere
                                      : PressureUnit::Pascal;
}

void VapourPressureWindow::OnChooseSubstance()
{
    SubstanceChooser* chooser = context_.Chooser;
    if (!chooser)
        return;
    // The check is locked while choosing for this window, so the user cannot switch it off here.
    chooser->AutomaticCheck->setChecked(true); // the polynomial follows the temperature here
    chooser->AutomaticCheck->setEnabled(false);
    // The filter offers only substances that are not gases; a cancelled choice leaves the current
    // substance and read-out unchanged.
    if (!chooser->Execute([](const Substance& s) { return !s.IsGas(); }))
        return;
    SetSubstance(chooser->Chosen);
}

void VapourPressureWindow::SetSubstance(const Substance* condensed)
{
    // A null substance clears the partner and the forms, but SubstanceButton keeps its previous
    // caption. Both lookups search only FoundSubstances, so a gas outside the search result is
    // never found.
    CondensedForm = condensed;
    GasForm = condensed ? FindGasPartner(FoundSubstances, *condensed) : nullptr;
    Forms = condensed ? VapourForms(FoundSubstances, *condensed) : std::vector<VapourForm>();
    if (condensed)
        SubstanceButton->setText(ToQ(CutQualifier(condensed->Name)));
    Recalculate();
}

void VapourPressureWindow::Recalculate()
{
    // The reading starts as NoData, and each branch below overwrites it.
    VapourReading r;
    if (AllFormsCheck->isChecked()) {
        const FormsReading all = VapourRecalculateForms(CondensedForm, Forms, TemperatureEdit->text().toStdString(),
            Unit(), LogarithmCheck->isChecked(), DecimalSeparator());
        r = all.Total;
        // The cast turns the unit into a radio index, which works only because the enum values
        // follow the radio order.
        const QString unit = UnitRadios[static_cast<int>(Unit())]->text();
        FormsTable->setHorizontalHeaderLabels({ QStringLiteral("форма"),
            (LogarithmCheck->isChecked() ? QStringLiteral("lg p, ") : QStringLiteral("p, ")) + unit,
            QStringLiteral("доля, %") });
        // The row count follows the reading, and setItem replaces any item left in the same cell
        // by the previous reading.
        FormsTable->setRowCount(static_cast<int>(all.Rows.size()));
        for (int k = 0; k < FormsTable->rowCount(); ++k) {
            const auto& row = all.Rows[static_cast<std::size_t>(k)];
            int c = 0;
            for (const std::string& text : { row.Name, row.Pressure, row.Share })
                FormsTable->setItem(k, c++, new QTableWidgetItem(ToQ(text)));
        }
    } else {
        r = VapourRecalculate(CondensedForm, GasForm, TemperatureEdit->text().toStdString(), Unit(),
            LogarithmCheck->isChecked(), DecimalSeparator());
    }
    PressureEdit->setText(ToQ(r.Text));
    // Reason is empty unless the state is Error, so in every other state this clears the tooltip.
    PressureEdit->setToolTip(ToQ(r.Reason)); // why "Error", as the command line says it
    // The colour is red for Error, black for a value within the polynomials' range, and blue
    // otherwise: for NoData, or for a Value whose InRange is false.
    QColor colour(0, 0, 255);
    if (r.Kind == VapourReading::State::Error)
        colour = QColor(255, 0, 0);
    else if (r.Kind == VapourReading::State::Value && r.InRange)
        colour = QColor(0, 0, 0);
    QPalette p = PressureEdit->palette();
    p.setColor(QPalette::Text, colour);
    PressureEdit->setPalette(p);
}

void VapourPressureWindow::SendToGraphOrTable(bool toGraph)
{
    if (AllFormsCheck->isChecked()) {
        // Without a substance, or when no forms were found, there is nothing to offer.
        if (!CondensedForm || Forms.empty())
            return;
        QMenu menu(this);
        // Data -1 stands for the total, which SendForm handles in its form < 0 branch; each form's
        // data is its index in Forms.
        menu.addAction(QStringLiteral("&общее давление"))->setData(-1);
        for (std::size_t k = 0; k < Forms.size(); ++k)
            // Numbered for their Alt letters, as the frame's window list is.
            menu.addAction(QString::fromLatin1(k < 9 ? "&%1 %2" : "%1 %2")
                               .arg(k + 1)
                               .arg(ToQ(Forms[k].Gas->Name).replace(QLatin1Char('&'), QStringLiteral("&&"))))
                ->setData(static_cast<int>(k));
        QPushButton* button = toGraph ? GraphButton : TableButton;
        // The menu opens just below the pressed button; closing it without a choice returns null,
        // and nothing is sent.
        if (QAction* chosen = menu.exec(button->mapToGlobal(QPoint(0, button->height()))))
            SendForm(toGraph, chosen->data().toInt());
        return;
    }
    // PairUsable rejects a gas and a condensed substance that share a name, because the expression
    // refers to both by name.
    if (!CondensedForm || !GasForm || !PairUsable(*GasForm, *CondensedForm))
        return; // nothing that could be drawn ("Error" is shown)
    auto e = VapourExpression(*GasForm, *CondensedForm, Unit(), LogarithmCheck->isChecked());
    const std::string name = VapourLineName(*CondensedForm, Unit(), LogarithmCheck->isChecked());
    if (toGraph)
        PlotExpression(context_.Graphs, name, std::move(e));
    else
        TabulateExpression(context_.Tables, name, std::move(e));
}

void VapourPressureWindow::SendForm(bool toGraph, int form)
{
    // Only -1 (the total) and 0 … size-1 (a form) are accepted; any other index is ignored, so a
    // stale index sends nothing.
    if (!CondensedForm || form >= static_cast<int>(Forms.size()) || form < -1)
        return;
    const bool logarithm = LogarithmCheck->isChecked();
    std::unique_ptr<Expr> e;
    std::string name;
    if (form < 0) {
        e = TotalExpression(Forms, *CondensedForm, Unit(), logarithm);
        name = TotalLineName(*CondensedForm, Unit(), logarithm);
    } else {
        const VapourForm& f = Forms[static_cast<std::size_t>(form)];
        e = FormExpression(f, *CondensedForm, Unit(), logarithm);
        name = FormLineName(f, *CondensedForm, Unit(), logarithm);
    }
    if (!e->ErrorText.empty()) { // a name the language cannot read (a user's own substance)
        // The message gives the language's error followed by the expression text, and no graph or
        // table receives the expression.
        ReportError(this, ToQ(e->ErrorText + ": " + e->Text));
        return;
    }
    if (toGraph)
        PlotExpression(context_.Graphs, name, std::move(e));
    else
        TabulateExpression(context_.Tables, name, std::move(e));
}

} // namespace termika
