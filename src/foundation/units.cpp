/*
 * Keeps the process-wide energy and temperature unit state. The Set functions switch a unit's
 * caption together with the constants expressed in that unit, and always recompute them from the
 * joule literals. ApplyEnergyUnit resets to joules before it optionally switches to calories.
 */
#include "foundation/units.h"

#include "foundation/codepage.h"

namespace termika {
namespace {
    constexpr long double kGasConstJ = 8.31441L;
    constexpr long double kBoltzmannJ = 1.380662e-23L;
    constexpr long double kElectronVoltJ = 1.6021892e-19L;
    constexpr long double kAtomicMassUnit = 1.6605655e-27L;
} // namespace

long double EnergyFactor = 1;
std::string EnergyUnitName = W("Дж");
long double GasConst = kGasConstJ;
long double BoltzmannConst = kBoltzmannJ;
long double ElectronVolt = kElectronVoltJ;
long double AtomicMassUnit = kAtomicMassUnit;
std::string TempUnitName = " K";
long double TempOffset = 0;

long double DataGasConstant()
{
    // The gas constant of the data is scaled like any stored joule value. In calories it becomes
    // 8.31451/4.1855, about 1.9865.
    return kDataGasConstant * EnergyFactor;
}

std::string DataGasConstantText()
{
    // The text agrees with DataGasConstant: the joule value, or the calorie quotient written out.
    return EnergyFactor == 1 ? "8.31451" : "(8.31451/4.1855)";
}

void SetJoule()
{
    EnergyFactor = 1;
    GasConst = kGasConstJ;
    ElectronVolt = kElectronVoltJ;
    BoltzmannConst = kBoltzmannJ;
    EnergyUnitName = W("Дж");
}

void SetCalorie()
{
    // AtomicMassUnit is in kilograms, so it stays as it is here.
    GasConst = kGasConstJ / CalorieFactor;
    ElectronVolt = kElectronVoltJ / CalorieFactor;
    BoltzmannConst = kBoltzmannJ / CalorieFactor;
    EnergyFactor = 1 / CalorieFactor;
    EnergyUnitName = W("кал");
}

void ApplyEnergyUnit(bool calorieChecked)
{
    // Joules come first so that the calorie set always starts from a known state. AtomicMassUnit
    // is restored here because neither Set function writes it.
    SetJoule();
    AtomicMassUnit = kAtomicMassUnit;
    if (calorieChecked)
        SetCalorie();
}

void SetKelvin()
{
    TempUnitName = std::string(1, 'K'); // not a literal assignment: g++ 12 warns falsely on it
    TempOffset = 0;
}

void SetCelsius()
{
    TempUnitName = W("°C");
    // A shown temperature is kelvins minus this offset, so 300 K shows as 26.85.
    TempOffset = 273.15L;
}

std::string NotAboveZeroText()
{
    return Utf8ToWin("Температура должна быть выше абсолютного нуля");
}

} // namespace termika
