/*
 * Runs one worker thread that builds the cloud state, then takes posted jobs from a queue in
 * order. The constructor returns only after the factory has run and rethrows what it threw. The
 * destructor sets stopping_, and the worker still runs every queued job before it drops the state.
 */
#include "StateThread.h"

TStateThread::TStateThread(TFactory factory) {
    std::promise<void> started;
    std::future<void> ready = started.get_future();
    // factory and started are captured by reference; the constructor waits on ready, so the thread
    // is done with both before they go out of scope.
    thread_ = std::thread([this, &factory, &started] { run(factory, started); });
    try {
        ready.get();
    } catch (...) {
        thread_.join();
        throw;
    }
}

TStateThread::~TStateThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TStateThread::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void TStateThread::run(const TFactory &factory, std::promise<void> &started) {
    try {
        state_ = factory();
    } catch (...) {
        started.set_exception(std::current_exception());
        return;
    }
    started.set_value();
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // The loop leaves only on an empty queue, so jobs posted before stopping still run.
            if (jobs_.empty())
                break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
    state_.reset();
}
