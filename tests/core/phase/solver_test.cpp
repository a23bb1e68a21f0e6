#include "phase/solver.h"

#include "fixture_db.h"
#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "foundation/units.h"

#include <cmath>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace termika;
using namespace termika::testing;

namespace {

constexpr long double kR = 8.31441L;

long double GExact(long double dH, long double dS, long double T) { return (dS - dH / T) / kR; }

// Every hand-off, in order.
struct Recorder : PhaseSink {
    struct Call {
        char kind; // '1', '2' points, 'S' show, 'A' axis, 'C' clear
        long double a = 0, b = 0;
    };
    std::vector<Call> calls;
    std::function<void()> onPoint;
    void AddPoint1(long double x, long double T) override { Point('1', x, T); }
    void AddPoint2(long double x, long double T) override { Point('2', x, T); }
    void ShowSeries(bool visible) override { calls.push_back({ 'S', visible ? 1.0L : 0.0L }); }
    void SetAxisRange(long double lo, long double hi) override { calls.push_back({ 'A', lo, hi }); }
    void ClearSeries() override { calls.push_back({ 'C' }); }
    std::vector<Call> Of(char kind) const
    {
        std::vector<Call> out;
        for (const auto& c : calls)
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }

private:
    void Point(char k, long double x, long double T)
    {
        calls.push_back({ k, x, T });
        if (onPoint)
            onPoint();
    }
};

struct PhaseTest : ::testing::Test {
    std::unique_ptr<CondSubstance> a = TransitionSubstance("A_1", 10000, 10); // 1000 K
    std::unique_ptr<CondSubstance> b = TransitionSubstance("B_1", 12000, 10); // 1200 K
    StopSignal stop;
    void SetUp() override { ApplyEnergyUnit(false); }
    PhaseJob Job(bool quasi, PhaseKind kind) const
    {
        return MakeJob(MakeComponent(*a, 1), MakeComponent(*b, 1), quasi, kind, 600, 700, 0);
    }
};

} // namespace

TEST_F(PhaseTest, ComponentsAndTheirTransitions)
{
    const PhaseComponent c = MakeComponent(*a, 1);
    EXPECT_EQ(c.LowerPoly, 1);
    EXPECT_EQ(c.UpperPoly, 2);
    EXPECT_EQ(c.TTrans, 1000);
    EXPECT_EQ(c.Upper, a->Poly(2));
    EXPECT_EQ(c.LowerPhaseTmin, 5);
    // A phase the fit split in two pieces begins where its first piece begins.
    CondSubstance split;
    split.PolyCount = 4;
    const std::pair<float, float> ranges[] = { { 300, 500 }, { 500, 800 }, { 800, 1000 }, { 1000, 3000 } };
    const uint8_t phases[] = { 1, 2, 2, 9 };
    for (int i = 1; i <= 4; ++i) {
        split.Poly(i) = ConstantCpPoly(ranges[i - 1].first, ranges[i - 1].second, 30, 298.15, 0, 50);
        split.Poly(i).Phase = phases[i - 1];
    }
    EXPECT_EQ(MakeComponent(split, 3).LowerPhaseTmin, 500);
    EXPECT_EQ(MakeComponent(split, 2).LowerPhaseTmin, 500);
    EXPECT_EQ(MakeComponent(split, 1).LowerPhaseTmin, 300);
    // g from the copies agrees with the closed form.
    const PhaseJob job = Job(false, PhaseKind::Cigar);
    for (long double T : { 700.0L, 1000.0L, 1100.0L })
        EXPECT_NEAR(static_cast<double>(G(job, job.Comp1, T)), static_cast<double>(GExact(10000, 10, T)), 2e-5);
    for (int k : { 0, 2, -1 }) {
        try {
            MakeComponent(*a, k);
            ADD_FAILURE() << k;
        } catch (const Error& e) {
            EXPECT_EQ(WinToUtf8(e.what()), "У вещества A_1 нет перехода " + std::to_string(k) + "-" + std::to_string(k + 1));
        }
    }
}

TEST_F(PhaseTest, IdealCigar)
{
    Recorder r;
    RunPhaseJob(Job(false, PhaseKind::Cigar), r, stop);
    // Hidden while computed, the axis first, the ends at (1, T2) and (0, T1), shown at the end.
    ASSERT_GE(r.calls.size(), 8u);
    EXPECT_EQ(r.calls[0].kind, 'S');
    EXPECT_EQ(r.calls[0].a, 0);
    EXPECT_EQ(r.calls[1].kind, 'A');
    EXPECT_NEAR(static_cast<double>(r.calls[1].a), 980, 1e-3);
    EXPECT_NEAR(static_cast<double>(r.calls[1].b), 1220, 1e-3);
    EXPECT_EQ(r.calls[2].kind, '1');
    EXPECT_EQ(r.calls[2].a, 1);
    EXPECT_NEAR(static_cast<double>(r.calls[2].b), 1200, 1e-3);
    EXPECT_EQ(r.calls[3].kind, '2');
    EXPECT_EQ(r.calls.back().kind, 'S');
    EXPECT_EQ(r.calls.back().a, 1);
    EXPECT_EQ(r.calls[r.calls.size() - 2].kind, '2');
    EXPECT_EQ(r.calls[r.calls.size() - 2].a, 0);
    EXPECT_NEAR(static_cast<double>(r.calls[r.calls.size() - 2].b), 1000, 1e-3);
    // The sweep: points only between the transitions, each pair at one temperature, the lower phase
    // richer in the higher-melting second substance; at 1100 K (i = 125) the closed form.
    const auto solidus = r.Of('1'), liquidus = r.Of('2');
    ASSERT_EQ(solidus.size(), liquidus.size());
    ASSERT_GT(solidus.size(), 200u);
    for (std::size_t k = 1; k + 1 < solidus.size(); ++k) {
        EXPECT_EQ(solidus[k].b, liquidus[k].b);
        EXPECT_GE(solidus[k].a, 0);
        EXPECT_LE(liquidus[k].a, 1);
        EXPECT_GE(solidus[k].a + 1e-12, liquidus[k].a);
        EXPECT_GE(solidus[k].b, 1000 - 1e-9);
        EXPECT_LE(solidus[k].b, 1200 + 1e-9);
    }
    const long double k1 = std::exp(GExact(10000, 10, 1100)), k2 = std::exp(GExact(12000, 10, 1100));
    const long double up = (k1 - 1) / (k1 / k2 - 1), low = up / k2;
    bool seen = false;
    for (std::size_t k = 0; k < solidus.size(); ++k)
        if (std::fabs(solidus[k].b - 1100) < 1e-9) {
            seen = true;
            EXPECT_NEAR(static_cast<double>(solidus[k].a), static_cast<double>(low), 1e-4);
            EXPECT_NEAR(static_cast<double>(liquidus[k].a), static_cast<double>(up), 1e-4);
        }
    EXPECT_TRUE(seen);
}

TEST_F(PhaseTest, EqualTransitionsKeepTheSweepAtOneTemperature)
{
    auto c = TransitionSubstance("C_1", 10000, 10);
    Recorder r;
    PhaseJob job = MakeJob(MakeComponent(*a, 1), MakeComponent(*c, 1), false, PhaseKind::Cigar, 600, 700, 0);
    IdealCigar(job, r, stop);
    for (const auto& call : r.calls)
        if (call.kind == '1' || call.kind == '2')
            EXPECT_NEAR(static_cast<double>(call.b), 1000, 1e-3);
}

TEST_F(PhaseTest, QuasiRegularWithoutConstantsIsTheIdealCigar)
{
    Recorder r;
    PhaseJob job = Job(true, PhaseKind::Cigar);
    QuasiCigar(job, r, stop);
    const auto lower = r.Of('1'), upper = r.Of('2');
    ASSERT_GT(lower.size(), 200u);
    const PhaseJob ideal = Job(false, PhaseKind::Cigar);
    int checked = 0;
    for (std::size_t k = 1; k + 1 < lower.size(); ++k) {
        long double up = 0, low = 0;
        ASSERT_TRUE(IdealSplit(ideal, upper[k].b, up, low)) << static_cast<double>(upper[k].b);
        EXPECT_NEAR(static_cast<double>(upper[k].a), static_cast<double>(up), 1e-6);
        EXPECT_NEAR(static_cast<double>(lower[k].a), static_cast<double>(low), 1e-6);
        ++checked;
    }
    EXPECT_GT(checked, 200);
    // The axis from what was found, a tenth wider on both sides, after the points.
    ASSERT_EQ(r.calls.back().kind, 'A');
    long double tMin = 1000, tMax = 1000;
    for (std::size_t k = 1; k + 1 < upper.size(); ++k) {
        tMin = std::min(tMin, upper[k].b);
        tMax = std::max(tMax, upper[k].b);
    }
    EXPECT_NEAR(static_cast<double>(r.calls.back().a), static_cast<double>(tMin - 0.1L * (tMax - tMin)), 1e-9);
    EXPECT_NEAR(static_cast<double>(r.calls.back().b), static_cast<double>(tMax + 0.1L * (tMax - tMin)), 1e-9);
}

TEST_F(PhaseTest, QuasiRegularSolvesThePartsEquations)
{
    PhaseJob job = Job(true, PhaseKind::Cigar);
    job.Comp1.A1 = 3000;
    job.Comp1.B1 = 1;
    job.Comp1.A2 = -2000;
    job.Comp2.A1 = 1500;
    job.Comp2.B2 = 0.5;
    job.Comp2.A2 = 2500;
    Recorder r;
    QuasiCigar(job, r, stop);
    const auto lower = r.Of('1'), upper = r.Of('2');
    ASSERT_GT(lower.size(), 100u);
    // Each point satisfies F1 = F2 = 0 as the equations are written (α of "Фаза 2" on y, of "Фаза 1"
    // on x), computed here from the closed forms of g.
    const auto alpha = [](long double A, long double B, long double T) { return (A / T - B) / kR; };
    for (std::size_t k = 1; k + 1 < lower.size(); ++k) {
        const long double x = upper[k].a, y = lower[k].a, T = upper[k].b;
        const long double F1 = std::log(y) - std::log(x) + alpha(2500, 0.5, T) * (1 - y * y)
            - alpha(1500, 0, T) * (1 - x * x) + GExact(12000, 10, T);
        const long double F2 = std::log(1 - y) - std::log(1 - x) + alpha(-2000, 0, T) * y * (2 - y)
            - alpha(3000, 1, T) * x * (2 - x) + GExact(10000, 10, T);
        EXPECT_NEAR(static_cast<double>(F1), 0, 1e-4) << k;
        EXPECT_NEAR(static_cast<double>(F2), 0, 1e-4) << k;
    }
}

TEST_F(PhaseTest, QuasiNewtonKeepsItsStartOnFailure)
{
    const PhaseJob job = Job(true, PhaseKind::Cigar);
    for (long double y0 : { 0.0L, 1.0L, -0.5L, std::numeric_limits<long double>::quiet_NaN() }) {
        long double T = 1000, y = y0;
        EXPECT_FALSE(QuasiNewton(job, 0.5L, T, y));
        EXPECT_EQ(T, 1000);
        EXPECT_TRUE(y == y0 || (std::isnan(y) && std::isnan(y0)));
    }
    long double T = 1000, y = 0.006L;
    EXPECT_TRUE(QuasiNewton(job, 0.004L, T, y));
    EXPECT_TRUE(y > 0 && y < 1 && std::isfinite(T));
    // Far from the root the first steps overshoot: whatever happens, no y outside 0..1 and no
    // temperature that is not a number is carried on to the next composition.
    PhaseJob strong = job;
    strong.Comp1.A1 = 50000;
    strong.Comp2.A2 = -50000;
    for (long double x : { 0.5L, 0.9L, 0.996L }) {
        long double t = 1000, yy = 0.006L;
        const bool ok = QuasiNewton(strong, x, t, yy);
        EXPECT_TRUE(yy > 0 && yy < 1) << static_cast<double>(x) << (ok ? " ok" : " failed");
        EXPECT_TRUE(std::isfinite(t) && t > 0) << static_cast<double>(x);
    }
}

TEST_F(PhaseTest, Eutectic)
{
    Recorder r;
    PhaseJob job = Job(false, PhaseKind::Eutectic);
    Eutectic(job, r);
    // The eutectic temperature: 1 − K1 − K2 = 0, found here by bisection of the closed form.
    long double lo = 300, hi = 999;
    for (int i = 0; i < 200; ++i) {
        const long double m = (lo + hi) / 2;
        const long double f = 1 - std::exp(GExact(10000, 10, m)) - std::exp(GExact(12000, 10, m));
        (f > 0 ? lo : hi) = m;
    }
    const auto Te = EutecticTemperature(job);
    ASSERT_TRUE(Te);
    EXPECT_NEAR(static_cast<double>(*Te), static_cast<double>(lo), 0.01);
    ASSERT_EQ(r.calls[0].kind, 'A');
    EXPECT_NEAR(static_cast<double>(r.calls[0].a), static_cast<double>(*Te - 0.1L * (1200 - *Te)), 1e-9);
    EXPECT_EQ(r.calls[0].b, 1200);
    const auto line = r.Of('1'), liquidus = r.Of('2');
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[0].a, 0);
    EXPECT_EQ(line[1].a, 1);
    EXPECT_EQ(line[0].b, *Te);
    ASSERT_EQ(liquidus.size(), 202u);
    EXPECT_NEAR(static_cast<double>(liquidus.front().a), 0, 1e-4); // pure first substance at T1
    EXPECT_NEAR(static_cast<double>(liquidus.back().a), 1, 1e-4); // pure second at T2
}

TEST_F(PhaseTest, TheEutecticIsTheRootBelowBothTransitionsWhateverTheSettings)
{
    // The old secant starts of the settings led it astray; they no longer steer the search.
    long double lo = 300, hi = 999;
    for (int i = 0; i < 200; ++i) {
        const long double m = (lo + hi) / 2;
        const long double f = 1 - std::exp(GExact(10000, 10, m)) - std::exp(GExact(12000, 10, m));
        (f > 0 ? lo : hi) = m;
    }
    for (const auto& [t1, t2] : { std::pair { 600, 700 }, { 10, 11 }, { 5000, 5001 }, { 700, 700 } }) {
        PhaseJob job = Job(false, PhaseKind::Eutectic);
        job.SecantT1 = t1;
        job.SecantT2 = t2;
        const EutecticSearch found = FindEutectic(job);
        ASSERT_TRUE(found.Te) << t1 << " " << t2;
        // The closed form ignores the coefficients' single precision: within 1e-4 K.
        EXPECT_NEAR(static_cast<double>(*found.Te), static_cast<double>(lo), 1e-4);
        EXPECT_LE(std::fabs(static_cast<double>(EutecticResidual(job, *found.Te))), 1e-9);
    }
}

TEST_F(PhaseTest, NoRootInTheRangeOfTheLowerPhasesLeavesTheDiagramEmptyWithItsReason)
{
    struct Recorded : Recorder {
        std::string reason;
        void NoDiagram(const std::string& r) override { reason = r; }
    };
    // The eutectic of A and B lies near 692 K; lower phases that begin at 900 K never reach it.
    PhaseJob job = Job(false, PhaseKind::Eutectic);
    job.Comp1.LowerPhaseTmin = 900;
    Recorded r;
    RunPhaseJob(job, r, stop);
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[0].kind, 'S');
    EXPECT_EQ(r.calls[1].kind, 'S');
    EXPECT_EQ(r.calls[1].a, 1); // the empty diagram is shown
    EXPECT_EQ(WinToUtf8(r.reason), "Уравнение эвтектики 1 - K1 - K2 = 0 не имеет корня между 900 K и 1000 K");
    // Lower phases that end below the other transition's start: nothing to search.
    job.Comp1.LowerPhaseTmin = 1100;
    const EutecticSearch none = FindEutectic(job);
    EXPECT_FALSE(none.Te);
    EXPECT_EQ(WinToUtf8(none.Reason), "Нижняя фаза A_1 начинается при 1100 K, не ниже перехода A_1 (1000 K)");
}

TEST_F(PhaseTest, EveryLiquidusPointLiesOnItsBranchBetweenTeAndTheMeltingPoint)
{
    Recorder r;
    PhaseJob job = Job(false, PhaseKind::Eutectic);
    Eutectic(job, r);
    const auto Te = EutecticTemperature(job);
    ASSERT_TRUE(Te);
    const long double xe = std::exp(GExact(12000, 10, *Te)); // K2 at Te: the eutectic composition
    const auto liquidus = r.Of('2');
    ASSERT_EQ(liquidus.size(), 202u);
    for (const auto& p : liquidus) {
        ASSERT_GE(p.a, 0);
        ASSERT_LE(p.a, 1);
        const bool first = p.a <= xe;
        // x = 1 − K1(T) left of the eutectic, x = K2(T) right of it, closed forms of the fixture.
        const long double x = first ? 1 - std::exp(GExact(10000, 10, p.b)) : std::exp(GExact(12000, 10, p.b));
        EXPECT_NEAR(static_cast<double>(p.a), static_cast<double>(x), 1e-6) << static_cast<double>(p.b);
        EXPECT_GE(p.b, *Te - 1e-9L);
        EXPECT_LE(p.b, first ? 1000 : 1200);
    }
    // The pure substances end the liquidus exactly at their melting points.
    EXPECT_EQ(liquidus.front().a, 0);
    EXPECT_EQ(liquidus.front().b, 1000);
    EXPECT_EQ(liquidus.back().a, 1);
    EXPECT_EQ(liquidus.back().b, 1200);
}

TEST_F(PhaseTest, StoppingAndTheSameSubstanceTwice)
{
    // A stop during a start delay of many hours ends the job at once, with no hand-off.
    Recorder r;
    PhaseJob job = Job(false, PhaseKind::Cigar);
    job.RedrawDelay = 1000000;
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop.Request();
    });
    RunPhaseJob(job, r, stop);
    stopper.join();
    EXPECT_TRUE(r.calls.empty());
    // A stop during the sweep: no more points, and the series stay hidden.
    StopSignal sweep;
    Recorder partial;
    partial.onPoint = [&] {
        if (partial.calls.size() == 20)
            sweep.Request();
    };
    RunPhaseJob(Job(false, PhaseKind::Cigar), partial, sweep);
    EXPECT_LE(partial.calls.size(), 22u);
    for (const auto& c : partial.calls)
        EXPECT_FALSE(c.kind == 'S' && c.a == 1);
    // The same substance as both components: nothing at all.
    StopSignal none;
    Recorder same;
    RunPhaseJob(MakeJob(MakeComponent(*a, 1), MakeComponent(*a, 1), false, PhaseKind::Cigar, 600, 700, 0), same, none);
    EXPECT_TRUE(same.calls.empty());
}
