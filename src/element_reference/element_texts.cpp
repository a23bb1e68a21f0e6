/*
 * Builds the texts of the element window from an element's table entry and its element.bas record.
 * The panel takes the symbol, names and atomic mass from the elements table. Each value field
 * comes from the record through Value, which scales the number, subtracts an offset and picks the
 * number format. Temperatures use the current TempOffset and TempUnitName, and the memo is six
 * lines with headings alternating with the production and use texts.
 */
#include "element_reference/element_texts.h"

#include "foundation/codepage.h"
#include "foundation/elements_table.h"
#include "foundation/numtext.h"
#include "foundation/units.h"

namespace termika {
namespace {

    enum class Format { Fixed3, General4 };

    std::string Value(double stored, double scale, double offset, Format format, char sep)
    {
        // Because the test comes before scaling, a converted result that happens to equal −1 is
        // still shown as a number.
        if (stored == kUnknown) // tested on the stored value, before any scaling
            return "n/a";
        // For example, a heat of evaporation stored as 40650 J/mol with scale 0.001 gives 40.65 in
        // kilojoules.
        const double v = stored * scale - offset;
        return format == Format::Fixed3 ? RealToStrF3(v, sep) : RealToStrG(4, v, sep);
    }

} // namespace

std::string BoilingCaption() { return W("Т кипения [") + TempUnitName + "]"; }
std::string MeltingCaption() { return W("Т плавления [") + TempUnitName + "]"; }

ElementTexts MakeElementTexts(int n, const ElementInfo& e, char sep)
{
    const ElementRec& rec = Element(n);
    ElementTexts t;
    t.Symbol = TrimText(rec.Symbol);
    t.RusName = "  " + TrimText(rec.RusName);
    t.EngName = "  " + TrimText(rec.EngName);
    t.Number = std::to_string(n);
    // The panel mass comes from the elements table, not from the record's AtomicMass field, which
    // is in kilograms.
    t.Mass = RealToStrF3(rec.AtomicMass, sep);

    const double offset = static_cast<double>(TempOffset);
    const auto number = [&](const char* control, const char* caption, const char* name, std::string unit, double stored,
                            double scale, Format f, double off = 0) {
        return ElementField { control, W(caption), W(name), std::move(unit), Value(stored, scale, off, f, sep) };
    };
    // Boiling and melting points subtract TempOffset to show the temperature unit of the moment.
    // Their captions arrive already built by BoilingCaption and MeltingCaption.
    const auto temperature = [&](const char* control, const std::string& caption, const char* name, double stored) {
        return ElementField { control, caption, W(name), TempUnitName, Value(stored, 1, offset, Format::Fixed3, sep) };
    };
    // Text fields use the caption as their name as well, have no unit, and show the stored text
    // unchanged, with no "n/a" test.
    const auto text = [](const char* control, const char* caption, const std::string& value) {
        return ElementField { control, W(caption), W(caption), {}, value };
    };
    // Rows built with number pass no offset, so the Debye temperature stays in kelvins; only the
    // two rows built with temperature follow the current unit. Resistivity is scaled by 1e6, from
    // Ω·cm to µΩ·cm.
    t.Fields = {
        number("atomic_mass", " Атомная масса [кг]", "Атомная масса", W("кг"), e.AtomicMass, 1, Format::General4),
        number("density", "Плотность [г/см3]", "Плотность", W("г/см3"), e.Density, 1, Format::Fixed3),
        number("molar_volume", "Молярный объем [см3/моль]", "Молярный объем", W("см3/моль"), e.MolarVolume, 1,
            Format::Fixed3),
        temperature("boiling_point", BoilingCaption(), "Т кипения", e.BoilingPoint),
        temperature("melting_point", MeltingCaption(), "Т плавления", e.MeltingPoint),
        number("atomic_radius", "Атомный радиус [м]", "Атомный радиус", W("м"), e.AtomicRadius, 1, Format::General4),
        number(
            "valence_radius", "Валентный радиус [м]", "Валентный радиус", W("м"), e.ValenceRadius, 1, Format::General4),
        text("electron_configuration", "Электронная конфигурация", e.ElectronConfiguration),
        text("oxide_valence", "Валентность в окислах", e.OxideValence),
        number("electronegativity", "Электроотрицательность", "Электроотрицательность", {}, e.Electronegativity, 1,
            Format::Fixed3),
        number("ionization_potential", "1 ионизац. потенциал [eV]", "1 ионизац. потенциал", "eV", e.IonizationPotential,
            1, Format::Fixed3),
        number("heat_of_evaporation", "испарения", "Мольная теплота испарения", W("кДж/моль"), e.HeatOfEvaporation,
            0.001, Format::Fixed3),
        number("heat_of_fusion", "плавления", "Мольная теплота плавления", W("кДж/моль"), e.HeatOfFusion, 0.001,
            Format::Fixed3),
        number("heat_capacity", "Теплоемкость [кДж/(кг*К)]", "Теплоемкость", W("кДж/(кг*К)"), e.HeatCapacity, 0.001,
            Format::Fixed3),
        number("thermal_conductivity", "Теплопроводность [Вт/(см*К)]", "Теплопроводность", W("Вт/(см*К)"),
            e.ThermalConductivity, 1, Format::Fixed3),
        number("resistivity", "Эл. сопротивление [мкОм*см]", "Эл. сопротивление", W("мкОм*см"), e.Resistivity, 1e6,
            Format::General4),
        number("resistivity_coefficient", "Температур. коэф. электросопротивления [1/ K]",
            "Температур. коэф. электросопротивления", "1/K", e.ResistivityCoefficient, 1, Format::General4),
        number("debye_temperature", "Температура Дебая [K]", "Температура Дебая", "K", e.DebyeTemperature, 1,
            Format::Fixed3),
    };
    // Each heading is followed by its text. The production per year ends with its unit in tonnes,
    // and the other two texts end with a full stop.
    t.Memo = { W("    В год его производится:"), e.ProductionPerYear + W(" [тонн]."), W("    Производство:"),
        e.Production + ".", W("    Использование:"), e.Use + "." };
    return t;
}

} // namespace termika
