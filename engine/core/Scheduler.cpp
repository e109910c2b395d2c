/*
 * Keeps timed callbacks as entries and, on each update(), calls those whose accumulated time has
 * reached their wait. Retiring an entry only clears its alive flag; compact() frees it once no
 * pass is running. Entries added during a pass gather in added_ and join entries_ at its end. An
 * owner's scheduleCount_ must go up or down together with its live entries.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Node.h"

namespace engine {
namespace {
// Slack for rounding in summed frame times: an elapsed time of 0.0999999 still meets a wait of
// 0.1.
constexpr float kTimeEpsilon = 1e-6f;
}

void Scheduler::schedule(Node* owner, const std::string& key, Callback callback, float interval, unsigned repeat,
                         float delay, const bool* skipWhile) {
    // Scheduling a key again replaces the old schedule. During a pass the old one may be the
    // callback running right now, so it is retired rather than overwritten.
    for (auto* list : {&entries_, &added_}) {
        for (auto& e : *list) {
            if (e->alive && e->owner == owner && e->key == key) {
                e->alive = false;
                if (owner) --owner->scheduleCount_;
                needsCompact_ = true;
            }
        }
    }
    if (!updating_ && needsCompact_) compact();
    auto entry = std::make_unique<Entry>();
    entry->owner = owner;
    entry->key = key;
    entry->callback = std::move(callback);
    entry->interval = std::max(0.0f, interval);
    entry->repeatsLeft = repeat;
    entry->delay = std::max(0.0f, delay);
    entry->skipWhile = skipWhile;
    if (owner) ++owner->scheduleCount_;
    (updating_ ? added_ : entries_).push_back(std::move(entry));
}

void Scheduler::unschedule(Node* owner, const std::string& key) {
    for (auto* list : {&entries_, &added_}) {
        for (auto& e : *list) {
            if (e->alive && e->owner == owner && e->key == key) {
                e->alive = false;
                if (owner) --owner->scheduleCount_;
                needsCompact_ = true;
                if (!updating_) compact();
                // One match is enough, since schedule() leaves at most one live entry for an owner
                // and key.
                return;
            }
        }
    }
}

void Scheduler::unscheduleAll(Node* owner) {
    for (auto* list : {&entries_, &added_}) {
        for (auto& e : *list) {
            if (e->alive && e->owner == owner) {
                e->alive = false;
                if (owner) --owner->scheduleCount_;
                needsCompact_ = true;
            }
        }
    }
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const Node* owner, const std::string& key) const {
    for (const auto* list : {&entries_, &added_})
        for (const auto& e : *list)
            if (e->alive && e->owner == owner && e->key == key) return true;
    return false;
}

void Scheduler::update(float dt) {
    updating_ = true;
    // entries_ neither grows nor shrinks during the pass, so this count and the indices stay valid
    // while callbacks change schedules.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry* e = entries_[i].get();
        if (!e->alive || (e->owner && e->owner->isPaused()) || (e->skipWhile && *e->skipWhile)) continue;
        e->elapsed += dt;
        // Catch up at most a few intervals after a long stall, never spin.
        for (int calls = 0; e->alive && calls < 8; ++calls) {
            // A delay replaces the interval for the first call: with delay 2 and interval 0.5,
            // calls fall due at 2, 2.5 and 3 seconds.
            float wait = e->firstCall ? (e->delay > 0.0f ? e->delay : e->interval) : e->interval;
            if (e->elapsed + kTimeEpsilon < wait) break;
            float passed;
            if (wait <= 0.0f) {
                passed = e->elapsed;
                e->elapsed = 0.0f;
            } else {
                passed = e->firstCall && e->delay > 0.0f ? e->elapsed : wait;
                // Time beyond the wait carries over: with interval 0.5, no delay and 1.2 elapsed,
                // two calls receive 0.5 each and 0.2 stays for the next tick.
                e->elapsed = std::max(0.0f, e->elapsed - wait);
            }
            e->firstCall = false;
            bool last = e->repeatsLeft == 0;
            if (!last && e->repeatsLeft != kRepeatForever) --e->repeatsLeft;
            // Retired before the callback runs, so the callback may schedule the same key again
            // without the owner's count dropping twice. A repeat of 2 gives three calls.
            if (last) {
                e->alive = false;
                if (e->owner) --e->owner->scheduleCount_;
                needsCompact_ = true;
            }
            // The entry lives behind a pointer and is freed only after the pass, so the
            // callback may unschedule itself or schedule more.
            e->callback(passed);
            // Elapsed time is now zero, so another round would call again with 0 until the limit
            // of eight.
            if (wait <= 0.0f) break;
        }
    }
    updating_ = false;
    if (!added_.empty()) {
        for (auto& e : added_) entries_.push_back(std::move(e));
        added_.clear();
    }
    if (needsCompact_) compact();
}

void Scheduler::compact() {
    if (updating_) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->alive; }),
                   entries_.end());
    added_.erase(std::remove_if(added_.begin(), added_.end(), [](const auto& e) { return !e->alive; }), added_.end());
    needsCompact_ = false;
}

size_t Scheduler::size() const {
    size_t n = 0;
    for (const auto* list : {&entries_, &added_})
        for (const auto& e : *list)
            if (e->alive) ++n;
    return n;
}

} // namespace engine
