#include "pymatgen.h"

#include <gtest/gtest.h>

using namespace termika::elementfiles;

TEST(Pymatgen, TakesPlainNumbersInTheExpectedUnitOnly)
{
    const struct {
        const char* text;
        const char* unit;
        std::optional<double> value;
    } cases[] = {
        { "1234 kg m<sup>-3</sup>", " kg m<sup>-3</sup>", 1234 },
        { "0.5 cm<sup>3</sup>", " cm<sup>3</sup>", 0.5 },
        { "no data kg m<sup>-3</sup>", " kg m<sup>-3</sup>", std::nullopt },
        { "about 50 10<sup>-8</sup> &Omega; m", " 10<sup>-8</sup> &Omega; m", std::nullopt },
        { "&gt; 10<sup>12</sup>10<sup>-8</sup> &Omega; m", " 10<sup>-8</sup> &Omega; m", std::nullopt },
        { "2 (estimate)W m<sup>-1</sup> K<sup>-1</sup>", " W m<sup>-1</sup> K<sup>-1</sup>", std::nullopt },
        { "12 W m<sup>-1</sup>", " W m<sup>-1</sup> K<sup>-1</sup>", std::nullopt }, // another unit
        { "1.2.3 cm<sup>3</sup>", " cm<sup>3</sup>", std::nullopt },
        { "-5 cm<sup>3</sup>", " cm<sup>3</sup>", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlainNumber(c.text, c.unit), c.value) << c.text;
}

TEST(Pymatgen, ConvertsToTheUnitsOfTheElementFile)
{
    const std::string json = R"({
      "Xa": {"Density of solid": "2500 kg m<sup>-3</sup>", "Molar volume": "10.5 cm<sup>3</sup>",
             "Thermal conductivity": "150 W m<sup>-1</sup> K<sup>-1</sup>",
             "Electrical resistivity": "4.2 10<sup>-8</sup> &Omega; m",
             "Common oxidation states": [-2, 2, 4], "Shannon radii": {"2": {"VI": {"": {"ionic_radius": 0.5}}}},
             "Name": "Xa \u00e9", "Mendeleev no": 3, "Critical temperature": null,
             "Atomic radius": 1.25, "Boiling point": "3000 K", "Melting point": "about 1800 K"},
      "Xb": {"Density of solid": "no data kg m<sup>-3</sup>", "Common oxidation states": [-1]}
    })";
    const auto m = ParsePymatgen(json);
    ASSERT_EQ(m.size(), 2u);
    const PymatgenElement& a = m.at("Xa");
    EXPECT_DOUBLE_EQ(*a.density, 2.5); // g/cm³
    EXPECT_DOUBLE_EQ(*a.molarVolume, 10.5);
    EXPECT_DOUBLE_EQ(*a.thermalConductivity, 1.5); // W/(cm·K)
    EXPECT_DOUBLE_EQ(*a.resistivity, 4.2e-6); // Ω·cm
    EXPECT_EQ(a.oxideValence, "2,4");
    EXPECT_DOUBLE_EQ(*a.atomicRadius, 1.25e-10); // m from ångström
    EXPECT_DOUBLE_EQ(*a.boilingPoint, 3000);
    EXPECT_FALSE(a.meltingPoint); // "about …" is no value
    const PymatgenElement& b = m.at("Xb");
    EXPECT_FALSE(b.density);
    EXPECT_FALSE(b.molarVolume);
    EXPECT_EQ(b.oxideValence, "");
}

TEST(Pymatgen, RefusesWhatIsNoElementTable)
{
    for (const char* bad : { "", "[1, 2]", "{\"Fe\": {\"a\": \"b\"}", "{\"Fe\": {}} x", "{\"Fe\": {\"a\": \"unclosed}}",
             "{\"Fe\": {\"Common oxidation states\": [2, 1.5]}}", "{\"Fe\": {\"Common oxidation states\": [2, abc]}}" })
        EXPECT_THROW(ParsePymatgen(bad), std::runtime_error) << bad;
}
