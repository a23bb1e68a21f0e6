#include "tools/vapour_pressure_window.h"

#include "foundation/numtext.h"
#include "foundation/units.h"
#include "tools/substance_chooser.h"
#include "tools/calc_model.h"
#include "widgets/keypad.h"
#include "widgets/qtext.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace termika {
namespace {
    int VapourCount = 0; // these windows created in this run, apart from the calculators
} // namespace

VapourPressureWindow::VapourPressureWindow(const ToolsContext& context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
{
    ++VapourCount;
    setWindowTitle(QStringLiteral("Давление насыщенных паров - ") + QString::number(VapourCount));
    setFixedSize(430, 250);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(8);
    setFont(bold);
    auto* l1 = new QLabel(QStringLiteral("Исходное вещество"), this);
    l1->setGeometry(10, 10, 160, 22);
    Button1 = new QPushButton(QStringLiteral("Выберите вещество"), this);
    Button1->setGeometry(170, 8, 250, 26);
    Label2 = new QLabel(QStringLiteral("Температура, ") + ToQ(TempUnitName), this);
    Label2->setGeometry(10, 44, 160, 22);
    EditT = new QLineEdit(QStringLiteral("300"), this);
    EditT->setGeometry(170, 42, 120, 24);
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setGeometry(6, 74, 418, 4);

    auto* pressure = new QGroupBox(QStringLiteral(" Давление пара "), this);
    pressure->setGeometry(10, 82, 200, 120);
    EditP = new QLineEdit(QStringLiteral("EditP"), pressure);
    EditP->setGeometry(10, 24, 180, 24);
    EditP->setReadOnly(true);
    Button3 = new QPushButton(QStringLiteral("График"), pressure);
    Button3->setGeometry(10, 60, 86, 26);
    Button5 = new QPushButton(QStringLiteral("Таблица"), pressure);
    Button5->setGeometry(104, 60, 86, 26);

    auto* units = new QGroupBox(QStringLiteral(" Единица измерения давления "), this);
    units->setGeometry(220, 82, 200, 120);
    auto* group = new QButtonGroup(this);
    const char* captions[] = { "паскаль", "мм. рт. ст.", "атмосфера" };
    for (int k = 0; k < 3; ++k) {
        PGroup[k] = new QRadioButton(QString::fromUtf8(captions[k]), units);
        PGroup[k]->setGeometry(12, 24 + 28 * k, 180, 22);
        group->addButton(PGroup[k], k);
    }
    PGroup[0]->setChecked(true);
    Logarifm = new QCheckBox(QStringLiteral("десятичный логарифм давления"), this);
    Logarifm->setGeometry(10, 214, 410, 22);
    Logarifm->setChecked(true);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button4Click(true); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button4Click(false); });
    connect(group, &QButtonGroup::idClicked, this, [this] { Recalculate(); });
    connect(Logarifm, &QCheckBox::toggled, this, [this] { Recalculate(); });
    connect(EditT, &QLineEdit::textChanged, this, [this] { Recalculate(); });
    EditT->setText(ToQ(StandardTemperatureText(DecimalSeparator())));
    Recalculate();
    Keypad = new KeypadField(EditT, [](long double x) { return x > 0; });
}

VapourPressureWindow::~VapourPressureWindow() = default;

PressureUnit VapourPressureWindow::Unit() const
{
    return PGroup[1]->isChecked() ? PressureUnit::MillimetreHg
        : PGroup[2]->isChecked()  ? PressureUnit::Atmosphere
                                  : PressureUnit::Pascal;
}

void VapourPressureWindow::Button1Click()
{
    SubstanceChooser* chooser = context_.Chooser;
    if (!chooser)
        return;
    chooser->CheckBox1->setChecked(true); // the polynomial follows the temperature here
    chooser->CheckBox1->setEnabled(false);
    if (!chooser->Execute([](const Substance& s) { return !s.IsGas(); }))
        return;
    SetSubstance(chooser->Chosen);
}

void VapourPressureWindow::SetSubstance(const Substance* condensed)
{
    CondensedForm = condensed;
    GasForm = condensed ? FindGasPartner(FoundSubstances, *condensed) : nullptr;
    if (condensed)
        Button1->setText(ToQ(CutQualifier(condensed->Name)));
    Recalculate();
}

void VapourPressureWindow::Recalculate()
{
    const VapourReading r
        = VapourRecalculate(CondensedForm, GasForm, EditT->text().toStdString(), Unit(), Logarifm->isChecked(), DecimalSeparator());
    EditP->setText(ToQ(r.Text));
    QColor colour(0, 0, 255);
    if (r.Kind == VapourReading::State::Error)
        colour = QColor(255, 0, 0);
    else if (r.Kind == VapourReading::State::Value && r.InRange)
        colour = QColor(0, 0, 0);
    QPalette p = EditP->palette();
    p.setColor(QPalette::Text, colour);
    EditP->setPalette(p);
}

void VapourPressureWindow::Button4Click(bool toGraph)
{
    if (!CondensedForm || !GasForm || !PairUsable(*GasForm, *CondensedForm))
        return; // nothing that could be drawn ("Error" is shown)
    auto e = VapourExpression(*GasForm, *CondensedForm, Unit(), Logarifm->isChecked());
    const std::string name = VapourLineName(*CondensedForm, Unit(), Logarifm->isChecked());
    if (toGraph)
        PlotExpression(context_.Graphs, name, std::move(e));
    else
        TabulateExpression(context_.Tables, name, std::move(e));
}

} // namespace termika
