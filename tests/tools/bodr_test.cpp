#include "bodr.h"

#include <gtest/gtest.h>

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
