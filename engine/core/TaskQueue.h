#pragma once
// The main-thread task queue: the one object of the engine that other threads may touch.
// Any thread posts; the main thread runs the tasks in the order they were posted, at the
// start of the next tick.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class TaskQueue {
public:
    using Task = std::function<void()>;

    /// Thread-safe. The task runs later on the main thread.
    void post(Task task);
    /// Main thread only: runs every task posted before the call; tasks posted while they run
    /// wait for the next call. Returns how many ran.
    int runPending();
    /// Thread-safe. Number of tasks waiting.
    size_t pendingCount() const;
    /// Drops every waiting task (used when the engine shuts down).
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Task> pending_;
    std::vector<Task> running_;
};

} // namespace engine
