/*
 * Posted tasks gather under the mutex until runPending() takes the whole batch and calls it in
 * order.
 */
#include "engine/core/TaskQueue.h"

namespace engine {

void TaskQueue::post(Task task) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(std::move(task));
}

int TaskQueue::runPending() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pending_.empty()) return 0;
        // The swap empties pending_ under the lock; tasks then run unlocked, so one may call
        // post() without deadlock.
        running_.swap(pending_);
    }
    int count = 0;
    for (auto& task : running_) {
        if (task) task();
        ++count;
    }
    running_.clear();
    return count;
}

size_t TaskQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

void TaskQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.clear();
}

} // namespace engine
