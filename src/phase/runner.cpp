#include "phase/runner.h"

namespace termika {

// The worker's sink: every hand-off becomes a task for the window's thread, tagged with the
// generation of the computation that made it.
class TPhaseRunner::Forwarder : public TPhaseSink {
public:
    Forwarder(TPhaseRunner& runner, unsigned generation)
        : runner_(runner)
        , generation_(generation)
    {
    }
    void AddPoint1(long double x, long double T) override
    {
        Send([x, T](TPhaseSink& w) { w.AddPoint1(x, T); });
    }
    void AddPoint2(long double x, long double T) override
    {
        Send([x, T](TPhaseSink& w) { w.AddPoint2(x, T); });
    }
    void ShowSeries(bool visible) override
    {
        Send([visible](TPhaseSink& w) { w.ShowSeries(visible); });
    }
    void SetAxisRange(long double lo, long double hi) override
    {
        Send([lo, hi](TPhaseSink& w) { w.SetAxisRange(lo, hi); });
    }
    void ClearSeries() override
    {
        Send([](TPhaseSink& w) { w.ClearSeries(); });
    }
    void NoDiagram(const std::string& reason) override
    {
        Send([reason](TPhaseSink& w) { w.NoDiagram(reason); });
    }

private:
    void Send(std::function<void(TPhaseSink&)> op)
    {
        TPhaseRunner* runner = &runner_;
        const unsigned generation = generation_;
        runner_.post_([runner, generation, op = std::move(op)] {
            // On the window's thread: a stopped or replaced computation's task is dropped.
            if (runner->Generation() == generation)
                op(runner->window_);
        });
    }
    TPhaseRunner& runner_;
    const unsigned generation_;
};

TPhaseRunner::TPhaseRunner(TPhaseSink& window, Post post)
    : window_(window)
    , post_(std::move(post))
{
}

TPhaseRunner::~TPhaseRunner() { Stop(); }

void TPhaseRunner::Stop()
{
    generation_.fetch_add(1, std::memory_order_acq_rel); // whatever it posted is stale now
    if (stop_)
        stop_->Request();
    if (thread_.joinable())
        thread_.join();
    stop_.reset();
}

void TPhaseRunner::Start(TPhaseJob job)
{
    Stop();
    const unsigned generation = Generation();
    stop_ = std::make_unique<TStopSignal>();
    TStopSignal* stop = stop_.get();
    thread_ = std::thread([this, job = std::move(job), generation, stop]() mutable {
        Forwarder sink(*this, generation);
        RunPhaseJob(std::move(job), sink, *stop);
    });
}

} // namespace termika
