#include "phase/runner.h"

#include "fixture_db.h"
#include "foundation/units.h"

#include <chrono>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace termika;
using namespace termika::testing;

namespace {

// The window's side: hand-offs in order, as text.
struct Trace : PhaseSink {
    std::vector<std::string> calls;
    void AddPoint1(long double x, long double T) override { calls.push_back("1 " + Num(x) + " " + Num(T)); }
    void AddPoint2(long double x, long double T) override { calls.push_back("2 " + Num(x) + " " + Num(T)); }
    void ShowSeries(bool v) override { calls.push_back(v ? "show" : "hide"); }
    void SetAxisRange(long double lo, long double hi) override { calls.push_back("axis " + Num(lo) + " " + Num(hi)); }
    void ClearSeries() override { calls.push_back("clear"); }
    static std::string Num(long double v) { return std::to_string(static_cast<double>(v)); }
};

// The window's event queue: the worker posts, the test's thread runs the tasks.
struct Queue {
    std::mutex m;
    std::deque<std::function<void()>> tasks;
    PhaseRunner::Post Poster()
    {
        return [this](std::function<void()> t) {
            const std::lock_guard<std::mutex> lock(m);
            tasks.push_back(std::move(t));
        };
    }
    std::size_t Size()
    {
        const std::lock_guard<std::mutex> lock(m);
        return tasks.size();
    }
    void RunAll()
    {
        for (;;) {
            std::function<void()> t;
            {
                const std::lock_guard<std::mutex> lock(m);
                if (tasks.empty())
                    return;
                t = std::move(tasks.front());
                tasks.pop_front();
            }
            t();
        }
    }
};

struct RunnerTest : ::testing::Test {
    std::unique_ptr<CondSubstance> a = TransitionSubstance("A_1", 10000, 10), b = TransitionSubstance("B_1", 12000, 10);
    PhaseJob Job(PhaseKind kind, int delay = 0) const
    {
        return MakeJob(MakeComponent(*a, 1), MakeComponent(*b, 1), kind == PhaseKind::Cigar, kind, 600, 700, delay);
    }
    // What the job hands off when run directly.
    std::vector<std::string> Direct(const PhaseJob& job) const
    {
        Trace t;
        StopSignal stop;
        RunPhaseJob(job, t, stop);
        return t.calls;
    }
};

} // namespace

TEST_F(RunnerTest, HandOffsArriveInOrderOnTheWindowsThread)
{
    Queue q;
    Trace window;
    PhaseRunner runner(window, q.Poster());
    runner.Start(Job(PhaseKind::Cigar));
    runner.Stop(); // stopped at once, wherever it was
    q.RunAll();
    EXPECT_TRUE(window.calls.empty()); // a stopped computation's tasks are dropped
    runner.Start(Job(PhaseKind::Eutectic));
    const auto expected = Direct(Job(PhaseKind::Eutectic));
    // Wait for the worker's last hand-off, then deliver.
    for (int k = 0; k < 20000 && q.Size() < expected.size(); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    q.RunAll();
    EXPECT_EQ(window.calls, expected);
    EXPECT_EQ(window.calls.back(), "show");
}

TEST_F(RunnerTest, ARestartDropsWhatTheOldComputationPosted)
{
    Queue q;
    Trace window;
    PhaseRunner runner(window, q.Poster());
    runner.Start(Job(PhaseKind::Cigar));
    // Let the first computation post before the second starts: its tasks are then in the queue.
    for (int k = 0; k < 20000 && q.Size() < 5; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(q.Size(), 5u);
    runner.Start(Job(PhaseKind::Eutectic));
    const auto expected = Direct(Job(PhaseKind::Eutectic));
    for (int k = 0; k < 20000; ++k) {
        q.RunAll();
        if (window.calls.size() >= expected.size())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    runner.Stop();
    q.RunAll();
    EXPECT_EQ(window.calls, expected); // nothing of the cigar
}

TEST_F(RunnerTest, StopDuringTheStartDelayAndWhenTheWindowGoes)
{
    Queue q;
    Trace window;
    {
        PhaseRunner runner(window, q.Poster());
        runner.Start(Job(PhaseKind::Cigar, 1000000)); // a start delay of many hours
        EXPECT_TRUE(runner.Running());
        runner.Stop(); // returns at once: the delay is a wait the stop ends
        EXPECT_FALSE(runner.Running());
        runner.Start(Job(PhaseKind::Cigar, 1000000));
    } // the window goes with a computation waiting: the runner stops and joins it
    q.RunAll();
    EXPECT_TRUE(window.calls.empty());
}
