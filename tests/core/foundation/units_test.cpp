/*
 * Tests the process-wide energy and temperature unit settings. Choosing joules or calories
 * recomputes the gas constant, Boltzmann constant, electron volt, energy factor and unit name from
 * fixed joule values, and the temperature unit switches its name and offset. Because these are
 * shared globals, the fixture restores joules and kelvin after every test.
 */
#include "foundation/units.h"

#include "foundation/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace termika;

namespace {
struct UnitsTest : ::testing::Test {
    // Without this reset, a calorie or Celsius choice would leak into whichever test runs next.
    void TearDown() override
    {
        ApplyEnergyUnit(false);
        SetKelvin();
    }
};
} // namespace

TEST_F(UnitsTest, JouleLiteralsAreExact)
{
    SetCalorie();
    SetJoule();
    EXPECT_EQ(EnergyFactor, 1.0L);
    EXPECT_EQ(GasConst, 8.31441L);
    EXPECT_EQ(BoltzmannConst, 1.380662e-23L);
    EXPECT_EQ(ElectronVolt, 1.6021892e-19L);
    EXPECT_EQ(EnergyUnitName, W("Дж"));
}

TEST_F(UnitsTest, CalorieQuotientsComeFromTheJouleLiterals)
{
    SetCalorie();
    const long double r = GasConst, k = BoltzmannConst, ev = ElectronVolt, e = EnergyFactor;
    // The calorie values are divided from the joule literals, not from the current values, so
    // repeating the call must not divide twice.
    SetCalorie(); // a second choice changes nothing
    EXPECT_EQ(GasConst, r);
    EXPECT_EQ(BoltzmannConst, k);
    EXPECT_EQ(ElectronVolt, ev);
    EXPECT_EQ(EnergyFactor, e);
    EXPECT_EQ(GasConst, 8.31441L / 4.1855L);
    EXPECT_NEAR(static_cast<double>(GasConst), 1.98648, 1e-5);
    EXPECT_EQ(EnergyFactor, 1 / 4.1855L);
    EXPECT_EQ(EnergyUnitName, W("кал"));
    // A stored Cp of 29.1 J/(mol·K) is shown as about 6.95 cal/(mol·K).
    EXPECT_NEAR(static_cast<double>(29.1L * EnergyFactor), 6.95, 0.005);
}

TEST_F(UnitsTest, ApplyEnergyUnitFollowsTheMenuCheckAndSetsTheMassUnit)
{
    // Zeroed first so the check proves that ApplyEnergyUnit itself sets the mass unit.
    AtomicMassUnit = 0;
    ApplyEnergyUnit(true);
    EXPECT_EQ(AtomicMassUnit, 1.6605655e-27L);
    EXPECT_EQ(GasConst, 8.31441L / CalorieFactor);
    EXPECT_EQ(EnergyUnitName, W("кал"));
    ApplyEnergyUnit(false);
    EXPECT_EQ(GasConst, 8.31441L);
    EXPECT_EQ(EnergyFactor, 1.0L);
    EXPECT_EQ(AtomicMassUnit, 1.6605655e-27L); // not a per-unit value
}

TEST(UnitsStartup, TemperatureUnitStartsWithABlankKelvin)
{
    // A re-executed child process sees the state of a fresh start, whatever ran before here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(TempUnitName == " K" && TempOffset == 0 && EnergyFactor == 1 ? 0 : 1),
        ::testing::ExitedWithCode(0), "");
}

TEST_F(UnitsTest, TemperatureSwitches)
{
    SetCelsius();
    EXPECT_EQ(TempUnitName, W("°C"));
    EXPECT_EQ(TempOffset, 273.15L);
    SetKelvin();
    EXPECT_EQ(TempUnitName, "K");
    EXPECT_EQ(TempOffset, 0.0L);
}
