#pragma once

#include "CloudState.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

// Owns the cloud state on a thread of its own and runs work on it one piece at a time, each piece in one
// transaction. The database connection is used only by this thread; callers on any thread wait for their
// result (or the exception their work threw).
class TStateThread {
public:
    using TFactory = std::function<std::unique_ptr<TCloudState>()>;

    // Makes the state on the new thread; throws what the factory threw.
    explicit TStateThread(TFactory factory);
    ~TStateThread();
    TStateThread(const TStateThread &) = delete;
    TStateThread &operator=(const TStateThread &) = delete;

    template <class Work> auto call(Work &&work) -> std::invoke_result_t<Work &, TCloudState &> {
        using TResult = std::invoke_result_t<Work &, TCloudState &>;
        std::packaged_task<TResult()> task(
            [this, &work] { return state_->db.transaction([&] { return work(*state_); }); });
        std::future<TResult> result = task.get_future();
        post([&task] { task(); });
        return result.get();
    }

private:
    void post(std::function<void()> job);
    void run(const TFactory &factory, std::promise<void> &started);

    std::unique_ptr<TCloudState> state_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};
