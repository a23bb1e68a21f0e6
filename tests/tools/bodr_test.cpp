/*
 * Tests the readers of element and isotope XML and the conversion of an isotope into the texts of
 * an IsotopeRec, which come out in the Windows code page and are compared after WinToUtf8.
 * IsotopeRecord takes a half-life's unit from the key halfLife.units, and the extended isotope
 * file is merged in through FillFrom before records are made. The last test pins the order in
 * which decay modes are listed.
 */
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
    // The atom with atomic number 0 is left out, so one element remains, keyed by its number 1.
    const auto e = ParseElements(elements);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e.at(1).symbol, "H");
    // Scalars keep their text as written, keyed by dictRef without the bo: prefix.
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
    // The isotope H3 comes out with element 1 and mass number 3.
    EXPECT_EQ(iso[0].element, 1);
    EXPECT_EQ(iso[0].massNumber, 3);
    EXPECT_EQ(iso[0].scalars.at("halfLife"), "3.88839e+08");
    EXPECT_TRUE(iso[0].scalars.count("betaminusDecay"));
}

TEST(Bodr, IsotopeTextsWithTheUnitOfTheHalfLife)
{
    // Builds uranium-238 with only the given scalars and returns its mass, abundance, half-life
    // and decay texts in UTF-8.
    const auto iso = [](std::map<std::string, std::string> scalars) {
        BodrIsotope i;
        i.element = 92;
        i.massNumber = 238;
        i.scalars = std::move(scalars);
        const termika::IsotopeRec r = IsotopeRecord(i);
        return std::vector<std::string> { termika::WinToUtf8(r.Mass), termika::WinToUtf8(r.Abundance),
            termika::WinToUtf8(r.HalfLife), termika::WinToUtf8(r.Decay) };
    };
    using V = std::vector<std::string>;
    // Years, as the file gives the longest half-lives: not read as seconds.
    EXPECT_EQ(iso({ { "exactMass", "238.0507882" }, { "relativeAbundance", "99.2742" }, { "halfLife", "4.468e9" },
                  { "halfLife.units", "units:y" }, { "alphaDecay", "100" } }),
        (V { "238.05079", "99.2742%", "4.47E9 лет", "a" }));
    // Seconds become years through kYear, so 3.88839e8 s gives 12.322. With no exactMass the mass
    // is the mass number, and a missing abundance reads 0.
    EXPECT_EQ(iso({ { "halfLife", "3.88839e+08" }, { "halfLife.units", "siUnits:s" }, { "betaminusDecay", "1" } }),
        (V { "238", "0", "12.322 лет", "b-" }));
    // 90 s is shown in minutes, and with no decay scalar the decay text is n/a.
    EXPECT_EQ(iso({ { "halfLife", "90" }, { "halfLife.units", "siUnits:s" } }), (V { "238", "0", "1.5 мин", "n/a" }));
    // Stable and natural; nothing known; a unit not known here.
    EXPECT_EQ(iso({ { "relativeAbundance", "91.754" } }), (V { "238", "91.754%", "стабилен", "нет" }));
    EXPECT_EQ(iso({}), (V { "238", "0", "n/a", "n/a" }));
    // units:ms is not among the recognised units, so the half-life is n/a.
    EXPECT_EQ(iso({ { "halfLife", "5" }, { "halfLife.units", "units:ms" } }), (V { "238", "0", "n/a", "n/a" }));
    EXPECT_DOUBLE_EQ(HalfLifeSeconds({ { "halfLife", "2" }, { "halfLife.units", "units:y" } }), 2 * kYear);
}

TEST(Bodr, TheExtendedIsotopeFileFillsWhatIsMissingOnly)
{
    // Its quirks: "si:Units:s" for seconds, empty decay elements, a number with a stray dash.
    const auto list = [](const char* body) { return ParseIsotopes(std::string("<cml>") + body + "</cml>"); };
    auto own = list(R"(
    <isotope id="Fe55" number="55" elementType="Fe"><scalar dictRef="bo:atomicNumber">26</scalar></isotope>
    <isotope id="Fe60" number="60" elementType="Fe"><scalar dictRef="bo:atomicNumber">26</scalar></isotope>
    <isotope id="U238" number="238" elementType="U"><scalar dictRef="bo:atomicNumber">92</scalar>
      <scalar dictRef="bo:halfLife" units="units:y">4.468e9</scalar><scalar dictRef="bo:alphaDecay">4.27</scalar></isotope>
    <isotope id="Be15" number="15" elementType="Be"><scalar dictRef="bo:atomicNumber">4</scalar></isotope>)");
    const auto more = list(R"(
    <isotope id="Fe55" number="55" elementType="Fe"><scalar dictRef="bo:atomicNumber">26</scalar>
      <scalar dictRef="bo:halfLife" units="si:Units:s">8.60933e+07</scalar><scalar dictRef="bo:ecDecay">0.23109</scalar></isotope>
    <isotope id="Fe60" number="60" elementType="Fe"><scalar dictRef="bo:atomicNumber">26</scalar>
      <scalar dictRef="bo:halfLife" units="si:Units:s">82624320000000.0</scalar><scalar dictRef="bo:betaminusDecay"/>
      <scalar dictRef="bo:2betaplusDecay"/></isotope>
    <isotope id="U238" number="238" elementType="U"><scalar dictRef="bo:atomicNumber">92</scalar>
      <scalar dictRef="bo:halfLife" units="si:Units:s">4468000000</scalar><scalar dictRef="bo:betaminusDecay">1</scalar></isotope>
    <isotope id="Be15" number="15" elementType="Be"><scalar dictRef="bo:atomicNumber">4</scalar>
      <scalar dictRef="bo:halfLife" units="si:Units:s">7-86e-22</scalar></isotope>)");
    // FillFrom copies from more only what own lacks. Fe55 and Fe60 gain half-lives and decays,
    // U238 keeps its own, and the si:Units:s spelling is read as seconds.
    FillFrom(own, more);
    const auto texts = [](const BodrIsotope& i) {
        const termika::IsotopeRec r = IsotopeRecord(i);
        return std::pair { termika::WinToUtf8(r.HalfLife), termika::WinToUtf8(r.Decay) };
    };
    EXPECT_EQ(texts(own[0]), (std::pair<std::string, std::string> { "2.7281 лет", "ЭЗ" })); // 8.60933e7 s
    // 8.26e13 s over kYear gives about 2.62e6 years, shown in E form with three significant
    // digits, and the empty 2betaplusDecay adds nothing.
    EXPECT_EQ(texts(own[1]), (std::pair<std::string, std::string> { "2.62E6 лет", "b-" })); // an empty mode counts
    EXPECT_EQ(texts(own[2]), (std::pair<std::string, std::string> { "4.47E9 лет", "a" })); // its own values stay
    EXPECT_EQ(texts(own[3]), (std::pair<std::string, std::string> { "n/a", "n/a" })); // "7-86e-22" is no number
}

TEST(Bodr, DecayModesByTheirFirstStepInTheLegendsOrder)
{
    // Each key is set with an empty value, so only the presence of a decay scalar decides the
    // text.
    const auto decay = [](std::vector<const char*> keys) {
        BodrIsotope i;
        for (const char* k : keys)
            i.scalars[k] = "";
        return termika::WinToUtf8(IsotopeRecord(i).Decay);
    };
    // Modes that share a first step collapse to one, so beta-minus followed by neutron and plain
    // beta-minus both give b-.
    EXPECT_EQ(decay({ "betaminusneutronDecay", "betaminusDecay" }), "b-");
    // The output order is set by the legend, not by the keys: b+ comes before EC and, in the next
    // check, a comes before EC.
    EXPECT_EQ(decay({ "ecprotonDecay", "betaplusDecay" }), "b+,ЭЗ");
    EXPECT_EQ(decay({ "ecDecay", "alphaDecay" }), "a,ЭЗ");
    EXPECT_EQ(decay({ "protonDecay", "2protonDecay" }), "p,2p");
    EXPECT_EQ(decay({ "2betaplusDecay" }), "n/a"); // carried empty on isotopes without such a decay
    EXPECT_EQ(decay({ "2betaminusDecay", "neutronDecay" }), "2b-,n");
}
