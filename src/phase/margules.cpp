/*
 * Builds binary phase diagrams from a Margules solution model in two shapes: a cigar, where both
 * phases are solutions, and a eutectic, where the lower phases are pure. MargulesLnGamma gives the
 * activity coefficients. The residual functions state phase equilibrium, and Newton solvers or
 * FirstRoot scans with bisection find their roots. Points that fall inside a spinodal are
 * rejected, and the accepted ones go to a PhaseSink as two series plus invariant points. For
 * fitting, ReadMeasuredPoints parses text into points, and FitMargules runs damped Gauss–Newton
 * (Levenberg–Marquardt) on the chosen A/B constants. Each step goes through ModelTemperature and
 * Residuals, and the final Jacobian gives the standard errors. An Error raised during a
 * computation becomes "no result" rather than propagating.
 */
#include "phase/margules.h"

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/roots.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <sstream>

namespace termika {
namespace {

    // This is the largest absolute residual a solved point may keep in each equation. Every solver
    // checks it again after its loop, whatever made the loop end.
    constexpr long double kResidualTolerance = 1e-9L;
    constexpr int kScanSteps = 400; //!< temperature steps of a branch's scan
    constexpr int kCompositionSteps = 100; //!< composition steps of a liquidus scan
    constexpr int kEutecticSteps = 200; //!< temperature steps of the eutectic search

    bool Finite(long double v) { return std::isfinite(v); }

    //! W of component j (1, 2) in phase p (1 upper, 2 lower): A − B·T.
    long double W(const PhaseComponent& c, int phase, long double T)
    {
        // Phase 1 takes A1/B1 and any other phase number takes A2/B2. For example, A1 = 10000 and
        // B1 = 5 at T = 1000 give W = 5000.
        return phase == 1 ? c.A1 - c.B1 * T : c.A2 - c.B2 * T;
    }

    //! Whether a solution of phase p at x is stable against separating: the second derivative of
    //! its Gibbs energy of mixing over RT, 1/(x1 x2) + G_ex''/RT with G_ex = x1 x2 (W2 x1 + W1 x2),
    //! is positive. A point inside the spinodal is no equilibrium.
    bool Stable(const PhaseJob& job, int phase, long double x, long double T)
    {
        const long double w1 = W(job.Comp1, phase, T), w2 = W(job.Comp2, phase, T);
        // Example: with w1 = w2 = w at x = 0.5 this is 4 − 2w/RT. So an equimolar solution
        // separates once w > 2RT, which is the condition the error messages quote.
        const long double second = 1 / (x * (1 - x)) + (2 * (w1 - 2 * w2) - 6 * (w1 - w2) * x) / (job.R * T);
        return second > 0;
    }

    //! The equation of component j's liquidus over its pure lower phase: ln(x_j γ_j) − g_j.
    long double BranchResidual(const PhaseJob& job, int component, long double x, long double T)
    {
        // Only the upper phase's activity enters, because the lower phase is pure component j with
        // activity 1. Here x is the mole fraction of component 2, so component 1's fraction is 1 −
        // x.
        const ActivityCoefficients up = MargulesLnGamma(job, 1, x, T);
        if (component == 1)
            return std::log(1 - x) + up.LnGamma1 - G(job, job.Comp1, T);
        return std::log(x) + up.LnGamma2 - G(job, job.Comp2, T);
    }

    //! The Newton step of two equations in two unknowns (a, b), the Jacobian by central
    //! differences with steps ha and hb; nothing where it cannot be taken.
    template <class Residual>
    std::optional<std::pair<long double, long double>> NewtonStep(
        Residual&& residual, long double a, long double b, long double ha, long double hb)
    {
        // Five residual evaluations build the central-difference Jacobian. The step then solves
        // J·(da, db) = −r by Cramer's rule.
        const auto [r1, r2] = residual(a, b);
        const auto [p1, p2] = residual(a + ha, b);
        const auto [m1, m2] = residual(a - ha, b);
        const auto [q1, q2] = residual(a, b + hb);
        const auto [n1, n2] = residual(a, b - hb);
        const long double j11 = (p1 - m1) / (2 * ha), j12 = (q1 - n1) / (2 * hb);
        const long double j21 = (p2 - m2) / (2 * ha), j22 = (q2 - n2) / (2 * hb);
        const long double det = j11 * j22 - j12 * j21;
        // With a singular or overflowed Jacobian there is no step, and every caller then gives up.
        if (det == 0 || !Finite(det))
            return std::nullopt;
        const long double da = -(r1 * j22 - r2 * j12) / det, db = -(j11 * r2 - j21 * r1) / det;
        if (!Finite(da) || !Finite(db))
            return std::nullopt;
        return std::pair(da, db);
    }

    //! Newton on the two cigar equations for T and the free composition, the other held at
    //! `fixed` (the upper one when `upperFixed`); damped so that compositions stay inside 0..1.
    bool SolveCigar(const PhaseJob& job, bool upperFixed, long double fixed, long double& T, long double& free)
    {
        // The fixed composition is closed over, so Newton's two unknowns are always (T, free
        // composition).
        const auto residual = [&](long double t, long double f) {
            return upperFixed ? MargulesCigarResidual(job, fixed, f, t) : MargulesCigarResidual(job, f, fixed, t);
        };
        long double t = T, f = free;
        for (int step = 0; step < 80; ++step) {
            // Leaving the open interval (0, 1), or reaching a temperature that is not positive or
            // not finite, ends the solve. The logarithms and 1/(RT) in the residuals are undefined
            // there.
            if (!(f > 0 && f < 1) || !(t > 0) || !Finite(t))
                return false;
            const auto [r1, r2] = residual(t, f);
            if (!Finite(r1) || !Finite(r2))
                return false;
            if (std::fabs(r1) < 1e-13L && std::fabs(r2) < 1e-13L)
                break;
            const auto newton
                = NewtonStep(residual, t, f, std::max<long double>(1e-6L * t, 1e-6L), 1e-7L * std::min(f, 1 - f));
            if (!newton)
                return false;
            const auto [dt, df] = *newton;
            // Damping: a temperature step of at most 100 K, compositions kept inside.
            long double scale = 1;
            if (std::fabs(dt) > 100)
                scale = 100 / std::fabs(dt);
            // The scale is halved until the trial composition lies inside. After 20 halvings the
            // scale is below 1e-6 and the step is taken anyway. If that step still leaves the
            // interval, the range check of the next pass returns false.
            while (scale > 1e-6L && !(f + scale * df > 0 && f + scale * df < 1))
                scale /= 2;
            t += scale * dt;
            f += scale * df;
            // The loop stops early only on a full, undamped step that is already tiny.
            if (scale == 1 && std::fabs(dt) < 1e-9L && std::fabs(df) < 1e-14L)
                break;
        }
        // The check runs whether the loop broke or used all 80 steps. T and free are written only
        // when it passes, so on failure the caller keeps its guesses.
        const auto [r1, r2] = residual(t, f);
        if (!(std::fabs(r1) <= kResidualTolerance && std::fabs(r2) <= kResidualTolerance) || !(f > 0 && f < 1))
            return false;
        T = t;
        free = f;
        return true;
    }

    //! Where a cigar's curves touch: x = y with both equations, by Newton from (x, T).
    bool SolveExtremum(const PhaseJob& job, long double& x, long double& T)
    {
        // Setting x = y cancels the logarithms of the compositions, so only the
        // activity-coefficient differences and G remain.
        const auto residual = [&](long double xx, long double t) {
            const ActivityCoefficients up = MargulesLnGamma(job, 1, xx, t), low = MargulesLnGamma(job, 2, xx, t);
            return std::pair<long double, long double>(
                up.LnGamma2 - low.LnGamma2 - G(job, job.Comp2, t), up.LnGamma1 - low.LnGamma1 - G(job, job.Comp1, t));
        };
        long double xx = x, t = T;
        for (int step = 0; step < 80; ++step) {
            if (!(xx > 0 && xx < 1) || !(t > 0))
                return false;
            const auto [r1, r2] = residual(xx, t);
            if (std::fabs(r1) < 1e-14L && std::fabs(r2) < 1e-14L)
                break;
            const auto newton = NewtonStep(residual, xx, t, 1e-7L * std::min(xx, 1 - xx), 1e-6L * t);
            if (!newton)
                return false;
            const auto [dx, dt] = *newton;
            long double scale = 1;
            while (scale > 1e-6L && !(xx + scale * dx > 0 && xx + scale * dx < 1))
                scale /= 2;
            xx += scale * dx;
            // The temperature step is clamped to ±100 K after the composition scale has been
            // applied to it.
            t += std::clamp<long double>(scale * dt, -100, 100);
        }
        const auto [r1, r2] = residual(xx, t);
        if (!(std::fabs(r1) <= kResidualTolerance && std::fabs(r2) <= kResidualTolerance))
            return false;
        x = xx;
        T = t;
        return true;
    }

    // Sends the same point to both series. It is used for the pure ends and for a cigar's touching
    // point.
    void ToBoth(PhaseSink& sink, long double x, long double T)
    {
        sink.AddPoint1(x, T);
        sink.AddPoint2(x, T);
    }

    //! The temperature of component j's branch at upper composition x: scanned down from the
    //! component's transition to where its lower phase begins, then bisected.
    std::optional<long double> BranchTemperature(const PhaseJob& job, int component, long double x)
    {
        const PhaseComponent& c = component == 1 ? job.Comp1 : job.Comp2;
        const auto f = [&](long double T) { return BranchResidual(job, component, x, T); };
        // The scan runs from the component's transition down to the higher of the two lower-phase
        // minima, in kScanSteps equal steps. FirstRoot looks for the first root along these
        // samples, starting from the top.
        const long double hi = c.TTrans, lo = std::max<long double>(job.Comp1.LowerPhaseTmin, job.Comp2.LowerPhaseTmin);
        // An empty or inverted range gives no temperature.
        if (!(lo < hi))
            return std::nullopt;
        return FirstRoot(
            f, [&](int i) { return hi - (hi - lo) * i / kScanSteps; }, kScanSteps, kResidualTolerance, OnJump::Stop);
    }

} // namespace

ActivityCoefficients MargulesLnGamma(const PhaseJob& job, int phase, long double x, long double T)
{
    const long double w1 = W(job.Comp1, phase, T), w2 = W(job.Comp2, phase, T);
    const long double rt = job.R * T, x1 = 1 - x, x2 = x;
    // Example: at x = 0 (pure component 1) this gives ln γ1 = 0 and ln γ2 = W2/RT, the
    // infinite-dilution value of component 2.
    return { x2 * x2 * (w1 + 2 * (w2 - w1) * x1) / rt, x1 * x1 * (w2 + 2 * (w1 - w2) * x2) / rt };
}

std::pair<long double, long double> MargulesCigarResidual(const PhaseJob& job, long double x, long double y, long double T)
{
    const ActivityCoefficients up = MargulesLnGamma(job, 1, x, T), low = MargulesLnGamma(job, 2, y, T);
    // The first equation is component 2's ln(activity) in the upper phase at x, minus that in the
    // lower phase at y, minus G. The second is the same for component 1. Both are zero at a
    // two-phase equilibrium at T.
    return { std::log(x) + up.LnGamma2 - std::log(y) - low.LnGamma2 - G(job, job.Comp2, T),
        std::log(1 - x) + up.LnGamma1 - std::log(1 - y) - low.LnGamma1 - G(job, job.Comp1, T) };
}

bool MargulesCigarPoint(const PhaseJob& job, long double x, long double& T, long double& y)
{
    // An Error thrown during the solve is reported as failure. SolveCigar writes T and y only at
    // the end, so they keep their input values.
    try {
        return SolveCigar(job, true, x, T, y);
    } catch (const Error&) {
        return false;
    }
}

std::optional<long double> MargulesLiquidus(const PhaseJob& job, int component, long double T)
{
    // x is the mole fraction of component 2, and T is fixed; this is the liquidus composition at T
    // rather than a temperature.
    const auto f = [&](long double x) { return BranchResidual(job, component, x, T); };
    try {
        // From pure j towards the other end, whose logarithm falls without bound: the first change
        // of sign.
        const auto at = [&](int k) {
            // The ends are pulled 1e-15 inside so that the logarithms stay finite. For component
            // 1, x rises from near 0; for component 2, x falls from near 1.
            const long double d = k == 0 ? 1e-15L
                : k == kCompositionSteps ? 1 - 1e-15L
                                         : static_cast<long double>(k) / kCompositionSteps;
            return component == 1 ? d : 1 - d;
        };
        // Near pure j the equation is −g_j, positive below j's transition; above it pure liquid j is
        // stable and the branch does not exist.
        const long double start = f(at(0));
        if (!Finite(start) || start < 0)
            return std::nullopt;
        return FirstRoot(f, at, kCompositionSteps, kResidualTolerance, OnJump::Stop);
    } catch (const Error&) {
    }
    return std::nullopt;
}

MargulesEutecticPoint FindMargulesEutectic(const PhaseJob& job)
{
    // The eutectic must lie below both transitions and above both lower-phase minima.
    const long double hi = std::min(job.Comp1.TTrans, job.Comp2.TTrans);
    const long double lo = std::max(job.Comp1.LowerPhaseTmin, job.Comp2.LowerPhaseTmin);
    const auto kelvins = [](long double T) { return RealToStrG(6, T, '.') + " K"; };
    if (!(lo < hi))
        return { std::nullopt, std::nullopt, W("Нижние фазы не существуют одновременно ниже обоих переходов") };
    // x1 − x2 of the two branches: negative just below the lower transition, rising as T falls.
    const auto gap = [&](long double T) -> std::optional<long double> {
        // The gap exists only at temperatures where both branches have a composition.
        const auto a = MargulesLiquidus(job, 1, T), b = MargulesLiquidus(job, 2, T);
        if (!a || !b)
            return std::nullopt;
        return *a - *b;
    };
    // Just below the lower transition, so that a eutectic within the first step is not missed.
    long double tAbove = hi - 1e-7L * (hi - lo);
    std::optional<long double> above = gap(tAbove);
    for (int i = 1; i <= kEutecticSteps; ++i) {
        const long double T = hi - (hi - lo) * i / kEutecticSteps;
        const auto g = gap(T);
        // A change from a negative to a non-negative gap between tAbove and T brackets the
        // eutectic. Temperatures where either branch is missing leave tAbove at the last good one.
        if (g && above && *above < 0 && *g >= 0) {
            long double a = T, b = tAbove; // gap ≥ 0 at a, < 0 at b
            for (int k = 0; k < 200; ++k) {
                const long double m = a + (b - a) / 2;
                // Bisection ends when the midpoint rounds onto an end of the bracket, or after 200
                // halvings. The non-negative end a is kept.
                if (m <= a || m >= b)
                    break;
                const auto gm = gap(m);
                // If a midpoint has no gap, the current bracket is used as it stands.
                if (!gm)
                    break;
                (*gm >= 0 ? a : b) = m;
            }
            const auto x1 = MargulesLiquidus(job, 1, a), x2 = MargulesLiquidus(job, 2, a);
            // A sign change can also come from a jump rather than a crossing. In that case the two
            // compositions at a stay far apart and the point is refused.
            if (!x1 || !x2 || std::fabs(*x1 - *x2) > 1e-7L)
                return { std::nullopt, std::nullopt,
                    W("Ветви ликвидуса не сходятся вблизи ") + kelvins(a) + W(" (разрыв полинома)") };
            // The eutectic composition is the mean of the two branch compositions, and both branch
            // equations are checked again at that single composition.
            const long double xe = (*x1 + *x2) / 2;
            if (std::fabs(BranchResidual(job, 1, xe, a)) > 1e-6L || std::fabs(BranchResidual(job, 2, xe, a)) > 1e-6L)
                return { std::nullopt, std::nullopt, W("Уравнения эвтектики не выполняются вблизи ") + kelvins(a) };
            // The liquid at the eutectic composition must be stable; otherwise no eutectic diagram
            // is drawn.
            if (!Stable(job, 1, xe, a))
                return { std::nullopt, std::nullopt,
                    W("Жидкость эвтектического состава расслаивается (W > 2RT): модель не строит такую диаграмму") };
            return { a, xe, {} };
        }
        if (g) {
            above = g;
            tAbove = T;
        }
    }
    // Reached when no bracketing sign change appeared in the 200 steps.
    return { std::nullopt, std::nullopt,
        W("Ветви ликвидуса не пересекаются между ") + kelvins(lo) + W(" и ") + kelvins(hi)
            + W(" (возможно, расслоение жидкости)") };
}

void MargulesCigar(PhaseJob& job, PhaseSink& sink, const StopSignal& stop)
{
    const long double T1 = job.Comp1.TTrans, T2 = job.Comp2.TTrans;
    // Where the four polynomials hold: from where both lower phases exist to where the upper
    // polynomials end.
    const long double lowest = std::max(job.Comp1.LowerPhaseTmin, job.Comp2.LowerPhaseTmin);
    const long double highest = std::min<long double>(job.Comp1.Upper.Tmax, job.Comp2.Upper.Tmax);
    struct Point {
        long double x, y, T;
    };
    std::vector<Point> points;
    int unstable = 0, outside = 0;
    // The first guess is component 1's transition temperature, with y one composition step in.
    long double T = T1, y = 0.004L;
    // Solves 249 upper compositions, x = 0.004 to 0.996 in steps of 0.004. The pure ends are added
    // separately.
    for (int i = 1; i <= 249; ++i) {
        // A stop request returns without sending anything to the sink.
        if (stop.Requested())
            return;
        const long double x = i * 0.004L;
        // Later guesses keep the previous ratio y/x, clamped inside (0, 1). For example, y = 0.006
        // at x = 0.008 gives 0.009 at x = 0.012.
        long double t = T, yy = points.empty() ? y : std::clamp<long double>(y * x / (x - 0.004L), 1e-12L, 1 - 1e-12L);
        bool ok = MargulesCigarPoint(job, x, t, yy);
        if (!ok) { // from the straight line between the two transitions
            t = T1 + (T2 - T1) * x;
            yy = x;
            ok = MargulesCigarPoint(job, x, t, yy);
        }
        if (ok) {
            // Every solved point seeds the next guess, even one that is outside the range or
            // unstable and is therefore not kept.
            T = t;
            y = yy;
            if (t < lowest || t > highest)
                ++outside;
            else if (!Stable(job, 1, x, t) || !Stable(job, 2, yy, t))
                ++unstable; // inside a spinodal: no equilibrium of two single phases
            else
                points.push_back({ x, yy, t });
        }
    }
    if (points.empty()) {
        // The reason given favours instability over range trouble when both occurred.
        std::string why = W("Ни одна точка сигары не найдена");
        if (unstable > 0)
            why += W(": растворы расслаиваются (W > 2RT)");
        else if (outside > 0)
            why += W(": решения лежат вне интервалов полиномов");
        sink.NoDiagram(why);
        return;
    }
    // Series 1 receives the lower-phase compositions y, and series 2 the upper-phase compositions
    // x.
    ToBoth(sink, 0, T1);
    long double tMin = std::min(T1, T2), tMax = std::max(T1, T2);
    for (const Point& p : points) {
        sink.AddPoint1(p.y, p.T);
        sink.AddPoint2(p.x, p.T);
        tMin = std::min(tMin, p.T);
        tMax = std::max(tMax, p.T);
    }
    // A minimum or maximum: the curves cross where x − y changes sign.
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const long double d0 = points[k].x - points[k].y, d1 = points[k + 1].x - points[k + 1].y;
        if ((d0 < 0) == (d1 < 0))
            continue;
        // The Newton guess is the midpoint of the two points that bracket the sign change.
        long double xe = (points[k].x + points[k + 1].x) / 2, te = (points[k].T + points[k + 1].T) / 2;
        try {
            // An extremum is kept only inside the polynomial range and stable in both phases. Its
            // Error is swallowed so that the rest of the cigar is still drawn.
            if (SolveExtremum(job, xe, te) && te >= lowest && te <= highest && Stable(job, 1, xe, te)
                && Stable(job, 2, xe, te)) {
                ToBoth(sink, xe, te);
                // An extremum below both transitions is a minimum; any other is a maximum.
                sink.Invariant(te < std::min(T1, T2) ? W("минимум") : W("максимум"), xe, te);
            }
        } catch (const Error&) {
        }
    }
    ToBoth(sink, 1, T2);
    // The axis is padded by 10% of the span on each side. For example, 1000..1200 K gives
    // 980..1220.
    const long double d = 0.1L * (tMax - tMin);
    job.Comp1.AxisBound = tMin - d;
    job.Comp2.AxisBound = tMax + d;
    sink.SetAxisRange(std::min(job.Comp1.AxisBound, job.Comp2.AxisBound), std::max(job.Comp1.AxisBound, job.Comp2.AxisBound));
}

void MargulesEutectic(PhaseJob& job, PhaseSink& sink)
{
    try {
        const MargulesEutecticPoint e = FindMargulesEutectic(job);
        if (!e.Te) {
            sink.NoDiagram(e.Reason);
            return;
        }
        const long double Te = *e.Te, xe = *e.Xe;
        const long double T1 = job.Comp1.TTrans, T2 = job.Comp2.TTrans;
        const long double top = std::max(T1, T2);
        job.Comp1.AxisBound = top;
        // The axis runs from the higher transition down to 10% of (top − Te) below the eutectic.
        // For example, top 1400 and Te 1000 give 960..1400.
        job.Comp2.AxisBound = Te - 0.1L * (top - Te);
        sink.SetAxisRange(std::min(job.Comp1.AxisBound, job.Comp2.AxisBound), std::max(job.Comp1.AxisBound, job.Comp2.AxisBound));
        // Series 1 holds only the horizontal eutectic line.
        sink.AddPoint1(0, Te);
        sink.AddPoint1(1, Te);
        for (int i = 0; i <= 100; ++i) {
            // There are 101 temperatures from T1 down to Te. The ends are pinned to x = 0 and xe
            // rather than solved, and a branch point is dropped if it is missing or unstable.
            const long double T = T1 - (T1 - Te) * 0.01L * i;
            const auto x = i == 0 ? std::optional<long double>(0) : i == 100 ? std::optional<long double>(xe) : MargulesLiquidus(job, 1, T);
            // The pure end skips Stable, which divides by x(1 − x).
            if (x && (i == 0 || Stable(job, 1, *x, T)))
                sink.AddPoint2(*x, T);
        }
        for (int i = 0; i <= 100; ++i) {
            const long double T = Te + (T2 - Te) * 0.01L * i;
            const auto x = i == 100 ? std::optional<long double>(1) : i == 0 ? std::optional<long double>(xe) : MargulesLiquidus(job, 2, T);
            if (x && (i == 100 || Stable(job, 1, *x, T)))
                sink.AddPoint2(*x, T);
        }
        sink.Invariant(W("эвтектика"), xe, Te);
    } catch (const Error&) {
        // Any Error discards whatever was already sent, so no partial diagram remains.
        sink.ClearSeries();
    }
}

// ---- fitting ----

std::vector<MeasuredPoint> ReadMeasuredPoints(const std::string& text)
{
    std::vector<MeasuredPoint> points;
    std::istringstream in(text);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        // Everything from '#' onwards is ignored. Blank lines are skipped but still counted, so
        // messages name the right line.
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        std::vector<std::string> words;
        std::istringstream ws(line);
        for (std::string w; ws >> w;)
            words.push_back(w);
        if (words.empty())
            continue;
        const auto fail = [&](const std::string& what) {
            throw Error(W("Строка ") + std::to_string(lineNo) + ": " + what);
        };
        // A line has two words (T and curve) or three (T, x and curve), with the curve always
        // last.
        if (words.size() < 2 || words.size() > 3)
            fail(W("ожидается \"T x кривая\" (кривая: ж, тв или э)"));
        std::string curve = words.back();
        for (char& c : curve) { // lower case, Latin and Cyrillic (Windows-1251)
            const auto u = static_cast<unsigned char>(c);
            // Windows-1251 capital Cyrillic letters 0xC0–0xDF become lower case by adding 32, the
            // same offset as ASCII.
            if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDF))
                c = static_cast<char>(u + 32);
        }
        MeasuredPoint p;
        p.Line = lineNo;
        if (curve == W("ж") || curve == "l" || curve == "liquidus")
            p.On = MeasuredPoint::Upper;
        else if (curve == W("тв") || curve == "s" || curve == "solidus")
            p.On = MeasuredPoint::Lower;
        else if (curve == W("э") || curve == "e" || curve == "eutectic")
            p.On = MeasuredPoint::EutecticPoint;
        else
            fail(W("кривая должна быть ж, тв или э, а не \"") + words.back() + "\"");
        // Only a eutectic point may leave out its composition.
        if (words.size() == 2 && p.On != MeasuredPoint::EutecticPoint)
            fail(W("нет состава x"));
        try {
            p.T = StrToReal(words[0]);
            p.HasX = words.size() == 3;
            p.X = p.HasX ? StrToReal(words[1]) : 0;
        } catch (const Error&) {
            // A parse Error is rethrown as a message naming this line.
            fail(W("не число"));
        }
        // Written as !(T > 0) so that a NaN is also rejected.
        if (!(p.T > 0))
            fail(W("температура должна быть больше 0 K"));
        if (p.HasX && !(p.X >= 0 && p.X <= 1))
            fail(W("состав x — мольная доля от 0 до 1"));
        points.push_back(p);
    }
    return points;
}

FitChoice DefaultFitChoice(PhaseKind kind)
{
    FitChoice c;
    // Only A2 is set here, by kind: a cigar also fits the lower-phase constant.
    c.A2 = kind == PhaseKind::Cigar;
    return c;
}

std::optional<long double> ModelTemperature(const PhaseJob& job, const MeasuredPoint& p)
{
    // A pure substance melts at its transition, whatever the solution model.
    if (p.On != MeasuredPoint::EutecticPoint && p.X <= 0)
        return job.Comp1.TTrans;
    if (p.On != MeasuredPoint::EutecticPoint && p.X >= 1)
        return job.Comp2.TTrans;
    try {
        if (job.Kind == PhaseKind::Eutectic) {
            if (p.On == MeasuredPoint::EutecticPoint)
                return FindMargulesEutectic(job).Te;
            if (p.On == MeasuredPoint::Lower)
                return std::nullopt; // the lower phases are pure: there is no solidus to meet
            // The liquidus is the higher of the two branches: where the first solid appears.
            const auto a = BranchTemperature(job, 1, p.X), b = BranchTemperature(job, 2, p.X);
            if (a && b)
                return std::max(*a, *b);
            // If only one branch exists its temperature is used; if neither exists, there is no
            // temperature.
            return a ? a : b;
        }
        if (p.On == MeasuredPoint::EutecticPoint || p.X <= 0 || p.X >= 1)
            return std::nullopt;
        // The guess is linear between the two transitions, with the other composition equal to
        // p.X. An upper-curve point holds p.X as the upper composition and solves the lower one; a
        // lower-curve point does the reverse.
        long double T = job.Comp1.TTrans + (job.Comp2.TTrans - job.Comp1.TTrans) * p.X, other = p.X;
        if (SolveCigar(job, p.On == MeasuredPoint::Upper, p.X, T, other))
            return T;
    } catch (const Error&) {
    }
    return std::nullopt;
}

namespace {

    struct Parameter {
        int field; //!< 0 A1, 1 B1, 2 A2, 3 B2
        int component; //!< 0 both (symmetric), 1 or 2
    };

    long double& Field(PhaseComponent& c, int field)
    {
        switch (field) {
        case 0:
            return c.A1;
        case 1:
            return c.B1;
        case 2:
            return c.A2;
        default:
            // Any index other than 0–2 selects B2.
            return c.B2;
        }
    }

    void Apply(PhaseJob& job, const std::vector<Parameter>& params, const Eigen::VectorXd& v)
    {
        for (std::size_t k = 0; k < params.size(); ++k) {
            const long double value = v(static_cast<Eigen::Index>(k));
            // A symmetric parameter (component 0) writes the same value into both substances.
            if (params[k].component != 2)
                Field(job.Comp1, params[k].field) = value;
            if (params[k].component != 1)
                Field(job.Comp2, params[k].field) = value;
        }
    }

    constexpr double kPenalty = 500; //!< [K] a point the model cannot place
    constexpr double kKelvinsPerFraction = 1000; //!< weight of a eutectic composition

    // Each point gives one residual, model minus measured in kelvins; a eutectic point with a
    // composition gives a second. Points the model cannot place receive kPenalty and are counted
    // in failed.
    Eigen::VectorXd Residuals(const PhaseJob& job, const std::vector<MeasuredPoint>& points, int& failed)
    {
        std::vector<double> r;
        failed = 0;
        std::optional<MargulesEutecticPoint> eutectic;
        for (const MeasuredPoint& p : points) {
            if (p.On == MeasuredPoint::EutecticPoint && job.Kind == PhaseKind::Eutectic) {
                // The eutectic is found once per call and shared by every eutectic point.
                if (!eutectic)
                    eutectic = FindMargulesEutectic(job);
                if (!eutectic->Te) {
                    ++failed;
                    r.push_back(kPenalty);
                    if (p.HasX)
                        r.push_back(kPenalty);
                    continue;
                }
                r.push_back(static_cast<double>(*eutectic->Te - p.T));
                if (p.HasX)
                    r.push_back(static_cast<double>((*eutectic->Xe - p.X) * kKelvinsPerFraction));
                continue;
            }
            const auto T = ModelTemperature(job, p);
            if (!T) {
                ++failed;
                r.push_back(kPenalty);
            } else {
                r.push_back(static_cast<double>(*T - p.T));
            }
        }
        // The returned vector copies r's data before r goes out of scope.
        return Eigen::Map<Eigen::VectorXd>(r.data(), static_cast<Eigen::Index>(r.size()));
    }

} // namespace

FitResult FitMargules(const PhaseJob& start, const std::vector<MeasuredPoint>& points, const FitChoice& choice)
{
    FitResult result;
    result.Job = start;
    result.Points = static_cast<int>(points.size());
    std::vector<Parameter> params;
    // The order matches Parameter::field and Field's indices.
    const bool chosen[4] = { choice.A1, choice.B1, choice.A2, choice.B2 };
    for (int f = 0; f < 4; ++f) {
        if (!chosen[f])
            continue;
        if (start.Kind == PhaseKind::Eutectic && f >= 2)
            continue; // the lower phases are pure
        // A symmetric fit uses one parameter per field for both substances; otherwise each
        // substance gets its own.
        if (choice.Symmetric)
            params.push_back({ f, 0 });
        else {
            params.push_back({ f, 1 });
            params.push_back({ f, 2 });
        }
    }
    if (params.empty()) {
        result.Problem = start.Kind == PhaseKind::Eutectic
            ? W("Для эвтектики подбираются только константы фазы 1 (нижние фазы чистые): отметьте A или B фазы 1")
            : W("Не выбрано ни одной константы для подбора");
        return result;
    }
    if (points.empty()) {
        result.Problem = W("Нет измеренных точек");
        return result;
    }
    for (const MeasuredPoint& p : points) {
        if (start.Kind == PhaseKind::Cigar && p.On == MeasuredPoint::EutecticPoint) {
            result.Problem = W("Строка ") + std::to_string(p.Line) + W(": у сигары нет эвтектики");
            return result;
        }
        if (start.Kind == PhaseKind::Eutectic && p.On == MeasuredPoint::Lower) {
            result.Problem = W("Строка ") + std::to_string(p.Line)
                + W(": у эвтектики нижние фазы чистые, точек солидуса (тв) нет");
            return result;
        }
    }
    const auto n = static_cast<Eigen::Index>(params.size());
    Eigen::VectorXd v(n);
    for (Eigen::Index k = 0; k < n; ++k) {
        const Parameter& p = params[static_cast<std::size_t>(k)];
        // A symmetric parameter starts from substance 1's value.
        v(k) = static_cast<double>(Field(p.component == 2 ? result.Job.Comp2 : result.Job.Comp1, p.field));
    }
    PhaseJob job = start;
    int failed = 0;
    // Applying the start vector makes symmetric fields equal in both substances before the first
    // residuals.
    Apply(job, params, v);
    Eigen::VectorXd r = Residuals(job, points, failed);
    double ssr = r.squaredNorm();
    double lambda = 1e-3;
    Eigen::MatrixXd J(r.size(), n);
    const auto jacobian = [&](const Eigen::VectorXd& at) {
        for (Eigen::Index k = 0; k < n; ++k) {
            // A in energy per mole, B per kelvin: steps of their own size.
            const bool isB = params[static_cast<std::size_t>(k)].field % 2 == 1;
            // Example: A = 50000 gives h = 0.1, and A = 2e6 gives h = 2. B steps by at least 1e-4.
            const double h = std::max(isB ? 1e-4 : 0.1, 1e-6 * std::fabs(at(k)));
            Eigen::VectorXd plus = at, minus = at;
            plus(k) += h;
            minus(k) -= h;
            PhaseJob a = job, b = job;
            Apply(a, params, plus);
            Apply(b, params, minus);
            int fa = 0, fb = 0;
            // Failure counts are ignored here. A point that fails on both sides gives a zero
            // column entry, because its penalty is constant.
            J.col(k) = (Residuals(a, points, fa) - Residuals(b, points, fb)) / (2 * h);
        }
    };
    for (int it = 0; it < 100; ++it) {
        jacobian(v);
        const Eigen::MatrixXd JtJ = J.transpose() * J;
        const Eigen::VectorXd g = J.transpose() * r;
        bool improved = false;
        for (int tries = 0; tries < 12 && !improved; ++tries) {
            Eigen::MatrixXd A = JtJ;
            // This is Marquardt scaling of the diagonal. The floor keeps a parameter with a zero
            // column from leaving A singular.
            A.diagonal() += lambda * JtJ.diagonal().cwiseMax(1e-12);
            const Eigen::VectorXd step = A.ldlt().solve(-g);
            if (!step.allFinite())
                break;
            const Eigen::VectorXd trial = v + step;
            PhaseJob t = job;
            Apply(t, params, trial);
            int tf = 0;
            const Eigen::VectorXd tr = Residuals(t, points, tf);
            const double tssr = tr.squaredNorm();
            // A step that loses a point is no better however small its sum: the penalty of a
            // point the model cannot place must not become a way round a large residual.
            if (tf < failed || (tf == failed && tssr < ssr)) {
                const bool small = tf == failed
                    && (ssr - tssr < 1e-12 * std::max(ssr, 1e-300) || step.norm() < 1e-10 * (1 + v.norm()));
                v = trial;
                job = t;
                r = tr;
                ssr = tssr;
                failed = tf;
                // Success lowers the damping tenfold, down to a floor; failure raises it tenfold,
                // at most 12 times per iteration.
                lambda = std::max(lambda / 10, 1e-12);
                improved = true;
                if (small)
                    result.Converged = true;
            } else {
                lambda *= 10;
            }
        }
        if (!improved) {
            result.Converged = true; // no step lowers the sum: a minimum within the arithmetic
            break;
        }
        if (result.Converged)
            break;
    }
    jacobian(v);
    const Eigen::Index m = r.size();
    // The residual variance needs more residuals than parameters; otherwise it is NaN, and so are
    // all the errors.
    const double s2 = m > n ? ssr / static_cast<double>(m - n) : std::nan("");
    const Eigen::MatrixXd JtJ = J.transpose() * J;
    const Eigen::FullPivLU<Eigen::MatrixXd> lu(JtJ);
    Eigen::MatrixXd cov = Eigen::MatrixXd::Constant(n, n, std::nan(""));
    // A singular JᵀJ leaves every standard error NaN.
    if (lu.isInvertible())
        cov = lu.inverse() * s2;
    for (Eigen::Index k = 0; k < n; ++k) {
        const Parameter& p = params[static_cast<std::size_t>(k)];
        static const char* const names[] = { "A1", "B1", "A2", "B2" };
        FittedConstant c;
        c.Field = p.field;
        // A symmetric constant is reported under substance 1 and its name carries no substance
        // suffix.
        c.Component = p.component == 0 ? 1 : p.component;
        c.Name = names[p.field];
        if (p.component != 0)
            c.Name += W(" (вещество ") + std::to_string(p.component) + ")";
        c.Value = v(k);
        c.StdError = cov(k, k) >= 0 ? std::sqrt(cov(k, k)) : std::nan("");
        result.Constants.push_back(c);
    }
    result.Job = job;
    result.Residuals = static_cast<int>(m);
    // Example: residuals of 3 and 4 K give sqrt(25/2) ≈ 3.54 K.
    result.RmsKelvins = m > 0 ? std::sqrt(ssr / static_cast<double>(m)) : 0;
    // Only one problem is reported, in this priority: unplaced points, then non-convergence, then
    // too few residuals.
    if (failed > 0)
        result.Problem = W("Точек, которые модель не может построить: ") + std::to_string(failed);
    else if (!result.Converged)
        result.Problem = W("Подбор не сошёлся за 100 шагов");
    else if (m < n)
        result.Problem = W("Невязок меньше, чем констант: константы не определяются однозначно");
    return result;
}

} // namespace termika
