#pragma once
// The first root of a function of one variable that may be undefined in places: a scan for the
// first change of sign between two finite values, then bisection down to the last bits.

#include <algorithm>
#include <cmath>
#include <optional>

namespace termika {

//! Bisection of f between a and b whose values differ in sign (fa = f(a)), until the middle is an
//! end or f stops being finite; the end with the smaller |f|.
template <class F> long double BisectRoot(F&& f, long double a, long double b, long double fa)
{
    for (int i = 0; i < 200; ++i) {
        const long double m = a + (b - a) / 2;
        if (m <= std::min(a, b) || m >= std::max(a, b))
            break;
        const long double fm = f(m);
        if (!std::isfinite(fm))
            break;
        if ((fm < 0) == (fa < 0)) {
            a = m;
            fa = fm;
        } else {
            b = m;
        }
    }
    return std::fabs(f(a)) <= std::fabs(f(b)) ? a : b;
}

//! A change of sign whose bisection ends where |f| is above the tolerance is a jump of f, no root:
//! it ends the search (`Stop`) or the scan goes on past it (`PassOver`).
enum class OnJump { Stop, PassOver };

//! The first root of f along the points at(0) … at(steps), accepted with |f| within `tolerance`.
template <class F, class At>
std::optional<long double> FirstRoot(F&& f, At&& at, int steps, long double tolerance, OnJump onJump)
{
    long double prevX = at(0), prev = f(prevX);
    for (int k = 1; k <= steps; ++k) {
        const long double x = at(k);
        const long double v = f(x);
        if (std::isfinite(prev) && std::isfinite(v) && (prev < 0) != (v < 0)) {
            const long double root = BisectRoot(f, prevX, x, prev);
            if (std::fabs(f(root)) <= tolerance)
                return root;
            if (onJump == OnJump::Stop)
                return std::nullopt;
        }
        prevX = x;
        prev = v;
    }
    return std::nullopt;
}

} // namespace termika
