/*
 * Tests the texts that describe one element: symbol, names, eighteen captioned fields and six memo
 * lines. Numbers are formatted with a given decimal separator and scaled into display units.
 * Temperatures follow a global temperature unit, except the Debye temperature. Values still at
 * their unknown marker show "n/a". The fixture resets the unit to kelvins after each test, because
 * SetCelsius changes shared state that would otherwise carry into later tests.
 */
#include "element_reference/element_texts.h"

#include "foundation/codepage.h"
#include "foundation/units.h"

#include <gtest/gtest.h>
#include <map>

using namespace termika;

namespace {

struct ElementTextsTest : ::testing::Test {
    // Temperature unit is global; without this a Celsius test would leave later tests in Celsius.
    ~ElementTextsTest() override { SetKelvin(); }

    // The texts by field name, in UTF-8.
    static std::map<std::string, std::string> ByKey(const ElementTexts& t)
    {
        std::map<std::string, std::string> m;
        for (const ElementField& f : t.Fields)
            m[f.Key] = WinToUtf8(f.Text);
        return m;
    }

    // Sets every real field to a value whose formatting or scaling is checked below.
    static ElementInfo Iron()
    {
        ElementInfo e;
        e.AtomicMass = 9.2732796e-26;
        e.Density = 7.874;
        e.MolarVolume = 7.09;
        e.BoilingPoint = 3134;
        e.MeltingPoint = 1811;
        e.AtomicRadius = 1.94e-10;
        e.ValenceRadius = 1.24e-10;
        e.ElectronConfiguration = "[Ar] 3d6 4s2";
        e.OxideValence = "2,3";
        e.Electronegativity = 1.83;
        e.IonizationPotential = 7.9024;
        e.HeatOfEvaporation = 349600;
        e.HeatOfFusion = 13810;
        e.HeatCapacity = 449;
        e.ThermalConductivity = 0.8;
        e.Resistivity = 1e-5;
        e.ResistivityCoefficient = 0.00651;
        e.DebyeTemperature = 470;
        e.ProductionPerYear = "7E8";
        e.Production = W("из руд");
        e.Use = W("сталь");
        return e;
    }
};

} // namespace

TEST_F(ElementTextsTest, FormatsAndScalesEveryField)
{
    SetKelvin();
    // 26 selects the symbol and names; ',' is the decimal separator used in every number.
    const ElementTexts t = MakeElementTexts(26, Iron(), ',');
    EXPECT_EQ(t.Symbol, "Fe");
    EXPECT_EQ(t.Number, "26");
    // Both names carry two leading spaces.
    EXPECT_EQ(t.RusName, W("  Железо"));
    EXPECT_EQ(t.EngName, "  Iron");
    // Scaling worked through: 349600 J/mol becomes 349,600 kJ/mol, 449 J/(kg·K) becomes 0,449, and
    // 1e-5 Ω·cm becomes 10 µΩ·cm.
    const std::map<std::string, std::string> expected = {
        { "atomic_mass", "9,273E-26" }, // general, 4 significant digits
        { "density", "7,874" },
        { "molar_volume", "7,090" }, // fixed, 3 decimals
        { "boiling_point", "3134,000" },
        { "melting_point", "1811,000" },
        { "atomic_radius", "1,94E-10" },
        { "valence_radius", "1,24E-10" },
        { "electron_configuration", "[Ar] 3d6 4s2" },
        { "oxide_valence", "2,3" },
        { "electronegativity", "1,830" },
        { "ionization_potential", "7,902" },
        { "heat_of_evaporation", "349,600" },
        { "heat_of_fusion", "13,810" }, // kJ/mol from J/mol
        { "heat_capacity", "0,449" }, // kJ/(kg·K) from J/(kg·K)
        { "thermal_conductivity", "0,800" },
        { "resistivity", "10" }, // µΩ·cm from Ω·cm
        { "resistivity_coefficient", "0,00651" },
        { "debye_temperature", "470,000" },
    };
    EXPECT_EQ(ByKey(t), expected);
    // Each memo heading is followed by its text with a period added; production per year also gets
    // the tonne unit.
    const std::array<std::string, 6> memo = { "    В год его производится:", "7E8 [тонн].", "    Производство:", "из руд.",
        "    Использование:", "сталь." };
    for (std::size_t i = 0; i < memo.size(); ++i)
        EXPECT_EQ(WinToUtf8(t.Memo[i]), memo[i]);
}

TEST_F(ElementTextsTest, TemperaturesFollowTheUnitButTheDebyeTemperatureStaysInKelvins)
{
    SetCelsius();
    ElementInfo water = Iron();
    // 373.15 K minus the Celsius offset gives 100.000.
    water.BoilingPoint = 373.15;
    water.MeltingPoint = kUnknown; // tested on the stored value, not after the offset
    const auto m = ByKey(MakeElementTexts(26, water, '.'));
    EXPECT_EQ(m.at("boiling_point"), "100.000");
    EXPECT_EQ(m.at("melting_point"), "n/a");
    // The Debye temperature ignores the unit and shows 470 as stored.
    EXPECT_EQ(m.at("debye_temperature"), "470.000");
    // The boiling caption is built from TempUnitName, so under Celsius it must differ from the
    // kelvin caption.
    EXPECT_EQ(WinToUtf8(BoilingCaption()), "Т кипения [" + WinToUtf8(TempUnitName) + "]");
    EXPECT_NE(BoilingCaption(), W("Т кипения [K]"));
    SetKelvin();
    EXPECT_EQ(WinToUtf8(MeltingCaption()), "Т плавления [K]");
}

TEST_F(ElementTextsTest, UnknownValuesShowNotAvailableWhateverTheirScaling)
{
    ElementInfo none; // every real field −1, every text empty
    const ElementTexts t = MakeElementTexts(107, none, ',');
    for (const ElementField& f : t.Fields) {
        // Only the two text fields stay empty when unknown; every numeric field shows "n/a".
        const bool text
            = std::string_view(f.Key) == "electron_configuration" || std::string_view(f.Key) == "oxide_valence";
        EXPECT_EQ(f.Text, text ? "" : "n/a") << f.Key;
    }
    // A value that is not −1 but becomes −1 after scaling is a value.
    ElementInfo e;
    // −1000 J/mol divided by 1000 is −1 kJ/mol, yet it prints as −1.000 because the unknown test
    // runs before scaling.
    e.HeatOfFusion = -1000;
    EXPECT_EQ(ByKey(MakeElementTexts(1, e, '.')).at("heat_of_fusion"), "-1.000");
}

TEST_F(ElementTextsTest, CaptionsAsTheWindowShowsThem)
{
    // Kelvin is set so the temperature captions end in [K].
    SetKelvin();
    std::map<std::string, std::string> captions;
    for (const ElementField& f : MakeElementTexts(1, ElementInfo {}, '.').Fields)
        captions[f.Key] = WinToUtf8(f.Caption);
    EXPECT_EQ(captions.at("atomic_mass"), " Атомная масса [кг]");
    EXPECT_EQ(captions.at("molar_volume"), "Молярный объем [см3/моль]");
    EXPECT_EQ(captions.at("boiling_point"), "Т кипения [K]");
    EXPECT_EQ(captions.at("ionization_potential"), "1 ионизац. потенциал [eV]");
    EXPECT_EQ(captions.at("heat_of_evaporation"), "испарения");
    EXPECT_EQ(captions.at("resistivity"), "Эл. сопротивление [мкОм*см]");
    EXPECT_EQ(captions.at("resistivity_coefficient"), "Температур. коэф. электросопротивления [1/ K]");
    EXPECT_EQ(captions.at("debye_temperature"), "Температура Дебая [K]");
    // Eighteen keys, the same set the first test formats.
    EXPECT_EQ(captions.size(), 18u);
}
