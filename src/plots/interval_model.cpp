/*
 * Helpers for the interval model: rounding the offset, clamping a field to 1..10000 and checking
 * the order of the two ends.
 */
#include "plots/interval_model.h"

#include "foundation/codepage.h"

#include <algorithm>
#include <cmath>

namespace termika {

// lround takes halves away from zero, so 273.15 gives 273.
int WholeOffset(long double tempOffset) { return static_cast<int>(std::lround(static_cast<double>(tempOffset))); }

int ClampIntervalField(long value) { return static_cast<int>(std::clamp<long>(value, kIntervalLowest, kIntervalHighest)); }

std::optional<std::string> IntervalError(int min, int max)
{
    if (min >= max)
        return W("максимальное значение должно быть больше минимального");
    return std::nullopt;
}

} // namespace termika
