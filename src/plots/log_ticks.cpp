#include "plots/log_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace termika {

namespace {
// 10^k without the rounding of pow for negative k (1e-3 is not 10^-3 computed as 1/1000).
double Decade(int k)
{
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", k);
    return std::strtod(text, nullptr);
}
} // namespace

LogAxisTicks MakeLogTicks(double lo, double hi, int target)
{
    LogAxisTicks ticks;
    if (!(lo > 0) || !(hi > lo) || !std::isfinite(hi) || target < 2)
        return ticks;
    // A hair of tolerance so that an end that is a tick (1, 0.1) counts as inside.
    const double loIn = lo * (1 - 1e-9), hiIn = hi * (1 + 1e-9);
    const int first = static_cast<int>(std::floor(std::log10(lo))) - 1;
    const int last = static_cast<int>(std::ceil(std::log10(hi))) + 1;
    const int decades = last - first - 2;
    const bool multiples = decades <= 2; // 1, 2 and 5 of each decade labelled
    int every = 1; // label every n-th decade
    while (decades / every + 1 > target)
        every = every == 1 ? 2 : every == 2 ? 5 : every * 2;
    for (int k = first; k <= last; ++k) {
        const double d = Decade(k);
        for (int m = 1; m <= 9; ++m) {
            const double v = m == 1 ? d : m * d;
            if (v < loIn || v > hiIn)
                continue;
            const bool major = m == 1 ? ((k % every) + every) % every == 0 : multiples && (m == 2 || m == 5);
            (major ? ticks.Major : ticks.Minor).push_back(v);
        }
    }
    // A range inside one decade with no labelled tick still gets its ends labelled.
    if (ticks.Major.size() < 2) {
        ticks.Major.insert(ticks.Major.begin(), lo);
        if (ticks.Major.back() != hi)
            ticks.Major.push_back(hi);
        std::erase_if(ticks.Minor, [&](double v) {
            return std::fabs(v - ticks.Major.front()) <= 1e-9 * v || std::fabs(v - ticks.Major.back()) <= 1e-9 * v;
        });
    }
    return ticks;
}

std::string LogTickLabel(double value, char separator)
{
    if (!std::isfinite(value) || value <= 0)
        return {};
    char text[32];
    const double a = std::fabs(value);
    if (a >= 1e-3 && a < 1e5) {
        // Enough decimals for the first significant digit, trailing zeros dropped.
        const int decimals = a >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(a) - 1e-9));
        std::snprintf(text, sizeof text, "%.*f", decimals + 1, value);
        std::string s = text;
        while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
            const bool point = s.back() == '.';
            s.pop_back();
            if (point)
                break;
        }
        for (char& c : s)
            if (c == '.')
                c = separator;
        return s;
    }
    int exponent = static_cast<int>(std::floor(std::log10(a)));
    double mantissa = value / std::pow(10.0, exponent);
    if (std::round(mantissa) >= 10) {
        mantissa /= 10;
        ++exponent;
    }
    std::snprintf(
        text, sizeof text, "%gE%c%02d", std::round(mantissa * 1e6) / 1e6, exponent < 0 ? '-' : '+', std::abs(exponent));
    std::string s = text;
    for (char& c : s)
        if (c == '.')
            c = separator;
    return s;
}

} // namespace termika
