#pragma once
// The temperature interval of a graph as its dialog keeps it: two whole numbers in kelvins
// between uses, shown and typed in the temperature unit of the moment.

#include <optional>
#include <string>

namespace termika {

inline constexpr int kIntervalLowest = 1;
inline constexpr int kIntervalHighest = 10000;

//! The temperature offset taken to the nearest whole number: 0 for kelvins, 273 for °C.
int WholeOffset(long double tempOffset);
//! A field's value kept within 1..10000, as the spin fields keep it.
int ClampIntervalField(long value);

struct IntervalFields {
    int Min = 300, Max = 3000; //!< [K] between uses
    //! The fields as shown with the offset D, each within 1..10000.
    IntervalFields Shown(int D) const { return { ClampIntervalField(long(Min) - D), ClampIntervalField(long(Max) - D) }; }
    //! Shown values back in kelvins, each within 1..10000.
    IntervalFields Stored(int D) const { return { ClampIntervalField(long(Min) + D), ClampIntervalField(long(Max) + D) }; }
};

//! "максимальное значение должно быть больше минимального" (Windows-1251) when min ≥ max.
std::optional<std::string> IntervalError(int min, int max);

} // namespace termika
