#pragma once
// The process-wide unit state: the energy unit (joule or calorie) with the physical constants
// expressed in it, and the temperature unit (kelvin or degree Celsius). Stored data are always in
// joules and kelvins; an energy is multiplied by EnergyFactor on its way to the user, a shown
// temperature is kelvins minus TempOffset. The choice is never saved: every run starts in joules
// and kelvins.

#include <string>

namespace termika {

//! Joules per (15-degree) calorie.
inline constexpr long double CalorieFactor = 4.1855L;

//! The gas constant the data were fitted with (NASA's); G/RT of the data uses it.
inline constexpr long double kDataGasConstant = 8.314510L; // J/(mol·K)

//! Multiplier from a stored joule value to the current energy unit.
extern long double EnergyFactor;
//! "Дж" or "кал" (Windows-1251); unit captions are built from it.
extern std::string EnergyUnitName;
//! Gas constant R [energy unit/(mol·K)].
extern long double GasConst;
//! Boltzmann constant k [energy unit/K].
extern long double BoltzmannConst;
//! One electron-volt in the energy unit.
extern long double ElectronVolt;
//! Atomic mass unit [kg]; set only by ApplyEnergyUnit.
extern long double AtomicMassUnit;
//! " K" at start-up (blank and Latin K), "K" once kelvin is chosen, "°C" for Celsius (Windows-1251).
extern std::string TempUnitName;
//! Kelvins minus shown temperature: 0 or 273.15.
extern long double TempOffset;

void SetJoule();
//! Quotients are always taken from the joule literals, so choosing the calorie twice changes nothing.
void SetCalorie();
//! Joule set and the atomic mass unit; then the calorie set when the frame's "калория" item is checked.
void ApplyEnergyUnit(bool calorieChecked);
void SetKelvin();
//! "Температура должна быть выше абсолютного нуля" (Windows-1251): the fault of a temperature at
//! or below 0 K, where no function has a value.
std::string NotAboveZeroText();
void SetCelsius();

} // namespace termika
