// The Margules model of phase diagrams: its thermodynamic consistency, its ideal limit, real
// systems of the shipped database against measured diagrams, and the fit of its constants.

#include "phase/margules.h"

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/numtext.h"
#include "foundation/units.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace termika;
using namespace termika::testing;

namespace {

struct Recorder : PhaseSink {
    std::vector<std::pair<long double, long double>> series[2];
    struct Point {
        std::string what;
        long double x, T;
    };
    std::vector<Point> invariants;
    std::string empty;
    void AddPoint1(long double x, long double T) override { series[0].push_back({ x, T }); }
    void AddPoint2(long double x, long double T) override { series[1].push_back({ x, T }); }
    void ShowSeries(bool) override {}
    void SetAxisRange(long double, long double) override {}
    void ClearSeries() override { series[0].clear(), series[1].clear(); }
    void NoDiagram(const std::string& reason) override { empty = reason; }
    void Invariant(const std::string& what, long double x, long double T) override { invariants.push_back({ WinToUtf8(what), x, T }); }
};

PhaseJob MargulesJob(const Substance& a, int ka, const Substance& b, int kb, PhaseKind kind)
{
    ApplyEnergyUnit(false);
    PhaseJob job = MakeJob(MakeComponent(a, ka), MakeComponent(b, kb), false, kind, 600, 700, 0);
    job.Margules = true;
    return job;
}

// Constants of one phase alike for both components: a regular solution of W [J/mol].
void Regular(PhaseJob& job, int phase, long double w)
{
    (phase == 1 ? job.Comp1.A1 : job.Comp1.A2) = w;
    (phase == 1 ? job.Comp2.A1 : job.Comp2.A2) = w;
}

const SubstanceList& Shipped()
{
    static SubstanceList list;
    if (list.Count() == 0)
        LoadWholeDatabase(TERMIKA_SOURCE_DATA_DIR, DatabaseMask(0b0010), list);
    return list;
}

const Substance& ShippedSubstance(const char* name)
{
    const Substance* s = Shipped().FindByName(W(name));
    EXPECT_NE(s, nullptr) << name;
    return *s;
}

} // namespace

TEST(Margules, ObeysGibbsDuhemAndRaoultsLaw)
{
    const auto a = TransitionSubstance("A", 30000, 20), b = TransitionSubstance("B", 25000, 20);
    PhaseJob job = MargulesJob(*a, 1, *b, 1, PhaseKind::Cigar);
    const struct {
        long double a11, b11, a21, b21; // W1 = A − B·T of phase 1, components 1 and 2
    } cases[] = { { 8000, 0, 8000, 0 }, { 12000, 3, -4000, 1 }, { -6000, -2, 9000, 4 } };
    for (const auto& c : cases) {
        job.Comp1.A1 = c.a11;
        job.Comp1.B1 = c.b11;
        job.Comp2.A1 = c.a21;
        job.Comp2.B1 = c.b21;
        const long double T = 1234;
        for (long double x = 0.05L; x < 1; x += 0.05L) {
            // x1 d ln γ1 + x2 d ln γ2 = 0 along x (central differences).
            const long double h = 1e-6L;
            const ActivityCoefficients up = MargulesLnGamma(job, 1, x + h, T), down = MargulesLnGamma(job, 1, x - h, T);
            const long double d1 = (up.LnGamma1 - down.LnGamma1) / (2 * h), d2 = (up.LnGamma2 - down.LnGamma2) / (2 * h);
            EXPECT_NEAR((1 - x) * d1 + x * d2, 0, 1e-7L) << "x = " << static_cast<double>(x);
        }
        // Raoult: ln γ of the solvent vanishes with zero slope at its own end; Henry: ln γ∞ is W/RT.
        const ActivityCoefficients pure1 = MargulesLnGamma(job, 1, 0, T), near1 = MargulesLnGamma(job, 1, 1e-4L, T);
        EXPECT_EQ(pure1.LnGamma1, 0);
        EXPECT_NEAR(near1.LnGamma1 / 1e-4L, 0, 1e-2L);
        EXPECT_NEAR(pure1.LnGamma2, (c.a21 - c.b21 * T) / (job.R * T), 1e-12L);
        EXPECT_NEAR(MargulesLnGamma(job, 1, 1, T).LnGamma1, (c.a11 - c.b11 * T) / (job.R * T), 1e-12L);
    }
}

TEST(Margules, WithoutConstantsDrawsTheIdealDiagrams)
{
    const auto a = TransitionSubstance("A", 30000, 20), b = TransitionSubstance("B", 25000, 20); // 1500 K, 1250 K
    PhaseJob job = MargulesJob(*a, 1, *b, 1, PhaseKind::Cigar);
    Recorder margules;
    StopSignal stop;
    MargulesCigar(job, margules, stop);
    ASSERT_GE(margules.series[1].size(), 200u);
    for (std::size_t k = 1; k + 1 < margules.series[1].size(); ++k) {
        const auto [x, T] = margules.series[1][k];
        long double up = 0, low = 0;
        ASSERT_TRUE(IdealSplit(job, T, up, low));
        EXPECT_NEAR(up, x, 1e-9L);
        EXPECT_NEAR(low, margules.series[0][k].first, 1e-9L);
    }
    EXPECT_TRUE(margules.invariants.empty());

    PhaseJob eutectic = MargulesJob(*a, 1, *b, 1, PhaseKind::Eutectic);
    const MargulesEutecticPoint e = FindMargulesEutectic(eutectic);
    const auto ideal = EutecticTemperature(eutectic);
    ASSERT_TRUE(e.Te && ideal);
    EXPECT_NEAR(*e.Te, *ideal, 1e-6L);
    EXPECT_NEAR(*e.Xe, K(eutectic, eutectic.Comp2, *ideal), 1e-7L);
}

TEST(Margules, NaClKClSolidSolutionHasItsMinimum)
{
    // A regular solid solution whose solvus tops at 505 °C (W = 2R·Tc), an ideal liquid: the
    // continuous solid solution of the measured diagram with its minimum near 930 K.
    PhaseJob job = MargulesJob(ShippedSubstance("NaCl[к]_1"), 1, ShippedSubstance("KCl[к]_1"), 1, PhaseKind::Cigar);
    Regular(job, 2, 2 * job.R * 778.15L);
    Recorder r;
    StopSignal stop;
    MargulesCigar(job, r, stop);
    ASSERT_EQ(r.invariants.size(), 1u);
    const auto& m = r.invariants[0];
    EXPECT_EQ(m.what, "минимум");
    EXPECT_NEAR(static_cast<double>(m.T), 930, 15);
    EXPECT_GT(m.x, 0.4L);
    EXPECT_LT(m.x, 0.7L);
    // Both curves pass through it, and it is the lowest point of both.
    long double lowest = 1e9;
    for (const auto& s : r.series)
        for (const auto& [x, T] : s)
            lowest = std::min(lowest, T);
    EXPECT_NEAR(lowest, m.T, 1e-9L);
    const auto [r1, r2] = MargulesCigarResidual(job, m.x, m.x, m.T);
    EXPECT_NEAR(r1, 0, 1e-9L);
    EXPECT_NEAR(r2, 0, 1e-9L);
}

TEST(Margules, KClLiClEutecticFromItsTemperatureAlone)
{
    // One regular liquid constant fitted to the measured eutectic temperature (625 K) predicts the
    // measured composition, 0.587 LiCl.
    PhaseJob job = MargulesJob(ShippedSubstance("KCl[к]_1"), 1, ShippedSubstance("LiCl[к]_1"), 1, PhaseKind::Eutectic);
    const FitResult fit = FitMargules(job, ReadMeasuredPoints("625 " + W("э")), DefaultFitChoice(PhaseKind::Eutectic));
    EXPECT_TRUE(fit.Problem.empty()) << WinToUtf8(fit.Problem);
    ASSERT_EQ(fit.Constants.size(), 1u);
    EXPECT_LT(fit.Constants[0].Value, 0); // attraction: a deeper eutectic than the ideal 762 K
    const MargulesEutecticPoint e = FindMargulesEutectic(fit.Job);
    ASSERT_TRUE(e.Te);
    EXPECT_NEAR(static_cast<double>(*e.Te), 625, 0.01);
    EXPECT_NEAR(static_cast<double>(*e.Xe), 0.587, 0.02);
}

TEST(Margules, FitRecoversTheConstantsOfItsOwnPoints)
{
    const auto a = TransitionSubstance("A", 30000, 20), b = TransitionSubstance("B", 25000, 20);
    PhaseJob truth = MargulesJob(*a, 1, *b, 1, PhaseKind::Cigar);
    Regular(truth, 1, -3000);
    Regular(truth, 2, 5000);
    std::string text;
    for (long double x : { 0.2L, 0.4L, 0.6L, 0.8L }) {
        for (const auto curve : { MeasuredPoint::Upper, MeasuredPoint::Lower }) {
            MeasuredPoint p;
            p.On = curve;
            p.X = x;
            const auto T = ModelTemperature(truth, p);
            ASSERT_TRUE(T);
            text += RealToStrG(12, *T, '.') + " " + RealToStrG(12, x, ',') + " " + (curve == MeasuredPoint::Upper ? W("ж") : W("тв")) + "\n";
        }
    }
    PhaseJob start = truth;
    Regular(start, 1, 0);
    Regular(start, 2, 0);
    const FitResult fit = FitMargules(start, ReadMeasuredPoints(text), DefaultFitChoice(PhaseKind::Cigar));
    EXPECT_TRUE(fit.Problem.empty()) << WinToUtf8(fit.Problem);
    ASSERT_EQ(fit.Constants.size(), 2u);
    EXPECT_NEAR(static_cast<double>(fit.Constants[0].Value), -3000, 1);
    EXPECT_NEAR(static_cast<double>(fit.Constants[1].Value), 5000, 1);
    EXPECT_LT(fit.RmsKelvins, 1e-3L);
    EXPECT_EQ(fit.Job.Comp2.A2, fit.Job.Comp1.A2); // symmetric: both components alike

    // Noise of a kelvin gives errors of its size, not nothing.
    std::string noisy;
    int k = 0;
    for (const MeasuredPoint& p : ReadMeasuredPoints(text))
        noisy += RealToStrG(12, p.T + (k++ % 2 ? 1 : -1), '.') + " " + RealToStrG(12, p.X, '.') + " "
            + (p.On == MeasuredPoint::Upper ? "l" : "s") + "\n";
    const FitResult rough = FitMargules(start, ReadMeasuredPoints(noisy), DefaultFitChoice(PhaseKind::Cigar));
    ASSERT_EQ(rough.Constants.size(), 2u);
    EXPECT_GT(rough.Constants[0].StdError, 0);
    EXPECT_LT(rough.Constants[0].StdError, 1000);
    EXPECT_NEAR(static_cast<double>(rough.Constants[0].Value), -3000, 5 * static_cast<double>(rough.Constants[0].StdError));
}

TEST(Margules, MeasuredPointsAreReadWithTheirFaults)
{
    const auto points = ReadMeasuredPoints(
        W("# T x кривая\n1000 0,25 ж\n950.5 0.3 S\n625 э\n630 0.58 e # с составом\n1010 0.2 Ж\n940 0.35 Тв\n"));
    ASSERT_EQ(points.size(), 6u);
    EXPECT_EQ(points[4].On, MeasuredPoint::Upper);
    EXPECT_EQ(points[5].On, MeasuredPoint::Lower);
    EXPECT_EQ(points[0].On, MeasuredPoint::Upper);
    EXPECT_DOUBLE_EQ(static_cast<double>(points[0].X), 0.25);
    EXPECT_EQ(points[1].On, MeasuredPoint::Lower);
    EXPECT_FALSE(points[2].HasX);
    EXPECT_TRUE(points[3].HasX);
    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        { "1000 0.2 ж\n1000 1.2 ж\n", "Строка 2: состав x — мольная доля от 0 до 1" },
        { "1000 0.2 газ\n", "Строка 1: кривая должна быть ж, тв или э, а не \"газ\"" },
        { "\n1000 ж\n", "Строка 2: нет состава x" },
        { "abc 0.2 ж\n", "Строка 1: не число" },
        { "-5 0.2 ж\n", "Строка 1: температура должна быть больше 0 K" },
        { "1000\n", "Строка 1: ожидается \"T x кривая\" (кривая: ж, тв или э)" },
    };
    for (const auto& c : bad) {
        try {
            ReadMeasuredPoints(W(c.text));
            ADD_FAILURE() << c.text;
        } catch (const Error& e) {
            EXPECT_EQ(WinToUtf8(e.what()), c.message);
        }
    }
}

TEST(Margules, SiGeWithAssessedConstantsHasNoFalseMinimum)
{
    // Regular solid 6.5 kJ/mol, liquid 3.5 kJ/mol: the quasi-regular form draws a minimum 11 K below
    // germanium's melting point; the consistent model, as the assessed diagram, none.
    PhaseJob job = MargulesJob(ShippedSubstance("Si[к]_1"), 2, ShippedSubstance("Ge[к]_1"), 2, PhaseKind::Cigar);
    Regular(job, 1, 3500);
    Regular(job, 2, 6500);
    Recorder r;
    StopSignal stop;
    MargulesCigar(job, r, stop);
    EXPECT_TRUE(r.invariants.empty());
    ASSERT_GT(r.series[1].size(), 240u);
    for (std::size_t k = 1; k < r.series[1].size(); ++k)
        EXPECT_LT(r.series[1][k].second, r.series[1][k - 1].second)
            << "x = " << static_cast<double>(r.series[1][k].first);
    // The solid is richer in silicon than the liquid it melts from.
    EXPECT_LT(r.series[0][100].first, r.series[1][100].first);
}

TEST(Margules, AsymmetricConstantsAgainstAnIndependentSolution)
{
    // Solved independently in arbitrary precision from the excess Gibbs energy
    // G_ex = x1·x2·(W2·x1 + W1·x2) and the shipped polynomials.
    {
        // KCl–LiCl eutectic, liquid W1 = −20000 − 5·T (KCl), W2 = −8000 (LiCl).
        PhaseJob job
            = MargulesJob(ShippedSubstance("KCl[к]_1"), 1, ShippedSubstance("LiCl[к]_1"), 1, PhaseKind::Eutectic);
        job.Comp1.A1 = -20000;
        job.Comp1.B1 = 5;
        job.Comp2.A1 = -8000;
        const MargulesEutecticPoint e = FindMargulesEutectic(job);
        ASSERT_TRUE(e.Te) << WinToUtf8(e.Reason);
        EXPECT_NEAR(static_cast<double>(*e.Te), 608.9501, 1e-3);
        EXPECT_NEAR(static_cast<double>(*e.Xe), 0.63158, 1e-5);
    }
    {
        // NaCl–KCl cigar, liquid (−2000, 4000), solid (15000, 9000): at x = 0.3 of the liquid.
        PhaseJob job = MargulesJob(ShippedSubstance("NaCl[к]_1"), 1, ShippedSubstance("KCl[к]_1"), 1, PhaseKind::Cigar);
        job.Comp1.A1 = -2000;
        job.Comp2.A1 = 4000;
        job.Comp1.A2 = 15000;
        job.Comp2.A2 = 9000;
        long double T = 1050, y = 0.3L;
        ASSERT_TRUE(MargulesCigarPoint(job, 0.3L, T, y));
        EXPECT_NEAR(static_cast<double>(T), 1021.850, 1e-3);
        EXPECT_NEAR(static_cast<double>(y), 0.127614, 1e-6);
    }
    {
        // MgO–LiCl, a regular liquid of 14 kJ/mol: the eutectic 1.38 K below LiCl's melting point.
        PhaseJob job
            = MargulesJob(ShippedSubstance("MgO[к]_1"), 1, ShippedSubstance("LiCl[к]_1"), 1, PhaseKind::Eutectic);
        Regular(job, 1, 14000);
        const MargulesEutecticPoint e = FindMargulesEutectic(job);
        ASSERT_TRUE(e.Te) << WinToUtf8(e.Reason);
        EXPECT_NEAR(static_cast<double>(*e.Te), 881.620, 1e-3);
        EXPECT_NEAR(static_cast<double>(*e.Xe), 0.99575, 1e-5);
    }
}

TEST(Margules, SeparatingSolutionsAreNotDrawn)
{
    // Stability of a phase at x: 1/(x1·x2) + G_ex''/RT > 0 (G_ex of the regular solution: W·x1·x2).
    const auto stable
        = [](long double w, long double x, long double T) { return 1 / (x * (1 - x)) - 2 * w / (8.31441L * T) > 0; };
    PhaseJob job = MargulesJob(ShippedSubstance("NaCl[к]_1"), 1, ShippedSubstance("KCl[к]_1"), 1, PhaseKind::Cigar);
    for (long double w : { 25000.0L, 40000.0L }) {
        Regular(job, 2, w);
        Recorder r;
        StopSignal stop;
        MargulesCigar(job, r, stop);
        for (const auto& [y, T] : r.series[0])
            if (y > 0 && y < 1)
                EXPECT_TRUE(stable(w, y, T)) << static_cast<double>(w) << " y " << static_cast<double>(y);
        for (const auto& inv : r.invariants)
            EXPECT_TRUE(stable(w, inv.x, inv.T)) << inv.what;
    }
    // Huge constants: whatever is drawn lies where the polynomials hold and is stable; with nothing
    // left the diagram says why instead of drawing two lines between the ends.
    Regular(job, 1, 1e6);
    Regular(job, 2, 0);
    Recorder huge;
    StopSignal stop;
    MargulesCigar(job, huge, stop);
    const long double lowest = std::max(job.Comp1.LowerPhaseTmin, job.Comp2.LowerPhaseTmin);
    const long double highest = std::min<long double>(job.Comp1.Upper.Tmax, job.Comp2.Upper.Tmax);
    for (const auto& [x, T] : huge.series[1]) {
        EXPECT_GE(T, lowest);
        EXPECT_LE(T, highest);
        if (x > 0 && x < 1)
            EXPECT_TRUE(stable(1e6, x, T)) << static_cast<double>(x);
    }
    if (huge.series[1].empty())
        EXPECT_TRUE(huge.empty.starts_with(W("Ни одна точка сигары не найдена"))) << WinToUtf8(huge.empty);
    // A liquid that separates at the eutectic composition draws no eutectic.
    PhaseJob eutectic
        = MargulesJob(ShippedSubstance("NaCl[к]_1"), 1, ShippedSubstance("KCl[к]_1"), 1, PhaseKind::Eutectic);
    Regular(eutectic, 1, 30000);
    Recorder r;
    MargulesEutectic(eutectic, r);
    for (const auto& [x, T] : r.series[1])
        if (x > 0 && x < 1)
            EXPECT_TRUE(stable(30000, x, T)) << static_cast<double>(x);
}

TEST(Margules, AsymmetricSolutionsAreDrawnWhereTheyAreStable)
{
    // Stability of phase p at x (of component 2), independently: the second difference of
    // G_mix/RT = x ln x + (1 − x) ln(1 − x) + x(1 − x)(W2(1 − x) + W1 x)/RT is positive. With
    // W1 ≠ W2 the cubic term of G_ex decides where the spinodal lies.
    const auto stable = [](long double w1, long double w2, long double x, long double T) {
        const long double rt = 8.31441L * T;
        const auto g = [&](long double z) {
            return z * std::log(z) + (1 - z) * std::log(1 - z) + z * (1 - z) * (w2 * (1 - z) + w1 * z) / rt;
        };
        const long double h = std::min({ 1e-4L, x / 4, (1 - x) / 4 });
        return (g(x + h) - 2 * g(x) + g(x - h)) / (h * h) > 0;
    };
    // NaCl–KCl cigars whose solid (of W1 for NaCl, W2 for KCl) separates over part of the range.
    const struct {
        long double w1, w2; // [J/mol]
    } cases[] = { { 40000, 10000 }, { 10000, 40000 }, { 50000, 0 }, { 0, 50000 }, { 50000, -10000 }, { 45000, 5000 },
        { 35000, 15000 } };
    for (const auto& c : cases) {
        PhaseJob job = MargulesJob(ShippedSubstance("NaCl[к]_1"), 1, ShippedSubstance("KCl[к]_1"), 1, PhaseKind::Cigar);
        job.Comp1.A2 = c.w1;
        job.Comp2.A2 = c.w2;
        Recorder r;
        StopSignal stop;
        MargulesCigar(job, r, stop);
        bool drawn = false;
        for (const auto& [y, T] : r.series[0])
            if (y > 0 && y < 1) {
                drawn = true;
                EXPECT_TRUE(stable(c.w1, c.w2, y, T)) << static_cast<double>(c.w1) << ", " << static_cast<double>(c.w2)
                                                      << ": y " << static_cast<double>(y) << " at " << static_cast<double>(T);
            }
        EXPECT_TRUE(drawn) << static_cast<double>(c.w1) << ", " << static_cast<double>(c.w2);
    }
}

TEST(Margules, AEutecticWithinTheFirstStepBelowATransitionThatEndsAHairLate)
{
    // MgO–LiCl with a regular liquid of 14 kJ/mol: the eutectic lies 1.38 K below LiCl's melting
    // point, inside the first step of the scan. A stored transition a little above the true
    // crossing of LiCl's polynomials (a float's rounding of Tmax: 2e-5 K here) leaves no liquidus
    // at the transition itself; just below it there is one.
    PhaseJob job = MargulesJob(ShippedSubstance("MgO[к]_1"), 1, ShippedSubstance("LiCl[к]_1"), 1, PhaseKind::Eutectic);
    Regular(job, 1, 14000);
    // The crossing of LiCl's solid and liquid Ф, by bisection (the liquid's is the larger above).
    const Substance& licl = ShippedSubstance("LiCl[к]_1");
    const auto dPhi = [&](long double T) {
        const double w = static_cast<double>(T / 10000);
        return static_cast<long double>(licl.CalcPhi(2, w)) - licl.CalcPhi(1, w);
    };
    long double lo = job.Comp2.TTrans - 1, hi = job.Comp2.TTrans + 1;
    ASSERT_LT(dPhi(lo), 0);
    ASSERT_GT(dPhi(hi), 0);
    for (int i = 0; i < 200; ++i)
        (dPhi((lo + hi) / 2) < 0 ? lo : hi) = (lo + hi) / 2;
    job.Comp2.TTrans = hi + 2e-5L;
    ASSERT_GT(dPhi(job.Comp2.TTrans), 0);
    const MargulesEutecticPoint e = FindMargulesEutectic(job);
    ASSERT_TRUE(e.Te) << WinToUtf8(e.Reason);
    EXPECT_NEAR(static_cast<double>(*e.Te), 881.620, 1e-3); // the independent solution above
    EXPECT_NEAR(static_cast<double>(*e.Xe), 0.99575, 1e-5);
}

TEST(Margules, FitStandardErrorOverTheDegreesOfFreedom)
{
    // Three liquidus points of a KCl–LiCl liquid W = −12000 J/mol, off by +2, −3 and +1.5 K, fitted
    // with one constant. Its standard error, computed here from the fitted model's temperatures:
    // s² = Σr²/(m − n) with m = 3 residuals and n = 1 constant, SE = √(s² / Σ(∂r/∂A)²).
    PhaseJob job = MargulesJob(ShippedSubstance("KCl[к]_1"), 1, ShippedSubstance("LiCl[к]_1"), 1, PhaseKind::Eutectic);
    PhaseJob truth = job;
    Regular(truth, 1, -12000);
    std::vector<MeasuredPoint> points;
    const std::pair<long double, long double> offsets[] = { { 0.2L, 2 }, { 0.4L, -3 }, { 0.8L, 1.5L } };
    for (const auto& [x, offset] : offsets) {
        MeasuredPoint p;
        p.X = x;
        const auto T = ModelTemperature(truth, p);
        ASSERT_TRUE(T);
        p.T = *T + offset;
        points.push_back(p);
    }
    const FitResult fit = FitMargules(job, points, DefaultFitChoice(PhaseKind::Eutectic));
    EXPECT_TRUE(fit.Problem.empty()) << WinToUtf8(fit.Problem);
    ASSERT_EQ(fit.Constants.size(), 1u);
    const long double a = fit.Constants[0].Value;
    const auto residuals = [&](long double w) {
        PhaseJob j = job;
        Regular(j, 1, w);
        std::vector<long double> r;
        for (const MeasuredPoint& p : points)
            r.push_back(*ModelTemperature(j, p) - p.T);
        return r;
    };
    const long double h = 1;
    const auto r0 = residuals(a), plus = residuals(a + h), minus = residuals(a - h);
    long double ssr = 0, jj = 0;
    for (std::size_t i = 0; i < r0.size(); ++i) {
        ssr += r0[i] * r0[i];
        const long double d = (plus[i] - minus[i]) / (2 * h);
        jj += d * d;
    }
    ASSERT_GT(ssr, 1); // the noise is not fitted away
    const long double se = std::sqrt(ssr / (3 - 1) / jj);
    EXPECT_NEAR(static_cast<double>(fit.Constants[0].StdError), static_cast<double>(se), 0.01 * static_cast<double>(se));
}

TEST(Margules, FitEdgeCases)
{
    PhaseJob job = MargulesJob(ShippedSubstance("KCl[к]_1"), 1, ShippedSubstance("LiCl[к]_1"), 1, PhaseKind::Eutectic);
    // The pure melting points are points like any other: the fit of a liquid W = −12000 from
    // points that include them recovers it exactly.
    PhaseJob truth = job;
    Regular(truth, 1, -12000);
    std::string text = "1044 0 l\n883 1 l\n";
    for (long double x : { 0.2L, 0.4L, 0.8L }) {
        MeasuredPoint p;
        p.X = x;
        text += RealToStrG(12, *ModelTemperature(truth, p), '.') + " " + RealToStrG(6, x, '.') + " l\n";
    }
    const FitResult fit = FitMargules(job, ReadMeasuredPoints(text), DefaultFitChoice(PhaseKind::Eutectic));
    EXPECT_TRUE(fit.Problem.empty()) << WinToUtf8(fit.Problem);
    ASSERT_EQ(fit.Constants.size(), 1u);
    EXPECT_NEAR(static_cast<double>(fit.Constants[0].Value), -12000, 1);
    EXPECT_LT(fit.Constants[0].StdError, 1);

    // Points of a curve the diagram has not are refused, and named.
    const struct {
        PhaseKind kind;
        const char* text;
        const char* problem;
    } refused[] = {
        { PhaseKind::Cigar, "1000 0.3 l\n900 e\n", "Строка 2: у сигары нет эвтектики" },
        { PhaseKind::Eutectic, "1000 0.3 l\n900 0.3 s\n",
            "Строка 2: у эвтектики нижние фазы чистые, точек солидуса (тв) нет" },
    };
    for (const auto& c : refused) {
        PhaseJob j = job;
        j.Kind = c.kind;
        const FitResult f = FitMargules(j, ReadMeasuredPoints(c.text), DefaultFitChoice(c.kind));
        EXPECT_TRUE(f.Constants.empty());
        EXPECT_EQ(WinToUtf8(f.Problem), c.problem);
    }
    // A point far off the model is fitted as well as it can be, not made unplaceable to escape it.
    const FitResult far = FitMargules(job, ReadMeasuredPoints("300 0.5 l\n"), DefaultFitChoice(PhaseKind::Eutectic));
    ASSERT_EQ(far.Constants.size(), 1u);
    MeasuredPoint p;
    p.X = 0.5;
    EXPECT_TRUE(ModelTemperature(far.Job, p).has_value());
}
