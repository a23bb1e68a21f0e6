#include "bodr.h"
#include "records.h"

#include "foundation/codepage.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace termika::elementfiles;

TEST(Bodr, ElementsAndIsotopes)
{
    const std::string elements = R"(<list>
  <atom id="Xx"><scalar dataType="xsd:Integer" dictRef="bo:atomicNumber">0</scalar></atom>
  <atom id="H">
    <scalar dataType="xsd:Integer" dictRef="bo:atomicNumber">1</scalar>
    <label dictRef="bo:symbol" value="H" />
    <scalar dataType="xsd:float" dictRef="bo:mass" units="units:atmass">1.008</scalar>
    <scalar dataType="xsd:float" dictRef="bo:boilingpoint"  units="siUnits:kelvin">20.28</scalar>
    <scalar dataType="xsd:string" dictRef="bo:electronicConfiguration">1s1</scalar>
  </atom>
</list>)";
    const auto e = ParseElements(elements);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e.at(1).symbol, "H");
    EXPECT_EQ(e.at(1).scalars.at("boilingpoint"), "20.28");
    EXPECT_EQ(e.at(1).scalars.at("electronicConfiguration"), "1s1");

    const std::string isotopes = R"(<cml><isotopeList id="H">
	<isotope id="H3" number="3" elementType="H">
		<scalar dictRef="bo:exactMass" errorValue="0.0025E-6">3.016049278</scalar>
		<scalar dictRef="bo:halfLife" units="siUnits:s">3.88839e+08</scalar>
		<scalar dictRef="bo:betaminusDecay">0.01861</scalar>
		<scalar dictRef="bo:atomicNumber">1</scalar>
	</isotope></isotopeList></cml>)";
    const auto iso = ParseIsotopes(isotopes);
    ASSERT_EQ(iso.size(), 1u);
    EXPECT_EQ(iso[0].element, 1);
    EXPECT_EQ(iso[0].massNumber, 3);
    EXPECT_EQ(iso[0].scalars.at("halfLife"), "3.88839e+08");
    EXPECT_TRUE(iso[0].scalars.count("betaminusDecay"));
}

TEST(Bodr, IsotopeTextsWithTheUnitOfTheHalfLife)
{
    const auto iso = [](std::map<std::string, std::string> scalars) {
        BodrIsotope i;
        i.element = 92;
        i.massNumber = 238;
        i.scalars = std::move(scalars);
        const termika::TIsotopeRec r = IsotopeRecord(i);
        return std::vector<std::string> { termika::WinToUtf8(r.Mass), termika::WinToUtf8(r.Abundance),
            termika::WinToUtf8(r.HalfLife), termika::WinToUtf8(r.Decay) };
    };
    using V = std::vector<std::string>;
    // Years, as the file gives the longest half-lives: not read as seconds.
    EXPECT_EQ(iso({ { "exactMass", "238.0507882" }, { "relativeAbundance", "99.2742" }, { "halfLife", "4.468e9" },
                  { "halfLife.units", "units:y" }, { "alphaDecay", "100" } }),
        (V { "238.05079", "99.2742%", "4.47E9 лет", "a" }));
    EXPECT_EQ(iso({ { "halfLife", "3.88839e+08" }, { "halfLife.units", "siUnits:s" }, { "betaminusDecay", "1" } }),
        (V { "238", "0", "12.322 лет", "b-" }));
    EXPECT_EQ(iso({ { "halfLife", "90" }, { "halfLife.units", "siUnits:s" } }), (V { "238", "0", "1.5 мин", "n/a" }));
    // Stable and natural; nothing known; a unit not known here.
    EXPECT_EQ(iso({ { "relativeAbundance", "91.754" } }), (V { "238", "91.754%", "стабилен", "нет" }));
    EXPECT_EQ(iso({}), (V { "238", "0", "n/a", "n/a" }));
    EXPECT_EQ(iso({ { "halfLife", "5" }, { "halfLife.units", "units:ms" } }), (V { "238", "0", "n/a", "n/a" }));
    EXPECT_DOUBLE_EQ(HalfLifeSeconds({ { "halfLife", "2" }, { "halfLife.units", "units:y" } }), 2 * kYear);
}
