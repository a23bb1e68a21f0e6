#pragma once
// One phase diagram computation at a time on its own thread. The worker never waits for the
// window: it records each hand-off as a task tagged with its computation's generation and posts
// it to the window's thread; a task of an older generation is dropped there. Stopping is a flag,
// a wake-up of the start delay and a join, so a stop, a restart or the window's end never
// deadlocks and no task reaches a window that is gone (the window owns the runner and drops the
// tasks posted to it when it goes).

#include "phase/solver.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace termika {

class PhaseRunner {
public:
    //! Posts a task to the window's thread (queued; never runs it on the calling thread).
    using Post = std::function<void(std::function<void()>)>;

    PhaseRunner(PhaseSink& window, Post post);
    ~PhaseRunner();
    PhaseRunner(const PhaseRunner&) = delete;
    PhaseRunner& operator=(const PhaseRunner&) = delete;

    //! Stops a running computation and starts this one.
    void Start(PhaseJob job);
    //! Requests the stop, wakes the start delay and waits for the thread; what it posted is dropped.
    void Stop();
    //! True while a computation's thread has not been joined.
    bool Running() const { return thread_.joinable(); }
    unsigned Generation() const { return generation_.load(std::memory_order_acquire); }

private:
    class Forwarder;
    PhaseSink& window_;
    Post post_;
    std::atomic<unsigned> generation_ { 0 };
    std::unique_ptr<StopSignal> stop_;
    std::thread thread_;
};

} // namespace termika
