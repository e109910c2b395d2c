#pragma once
// Per-frame and timed callbacks. Each schedule has an owner node (or none) and a key;
// destroying or removing the owner drops its schedules. Schedules added during a pass first
// run on the next tick; removals during a pass take effect at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    static constexpr unsigned kRepeatForever = 0xFFFFFFFFu;
    using Callback = std::function<void(float)>;

    /// interval 0 = every tick. repeat counts extra calls (kRepeatForever = no end). While
    /// *skipWhile is true the schedule is passed over as if its owner were paused (the flag
    /// must live as long as the schedule: a node's own member).
    void schedule(Node* owner, const std::string& key, Callback callback, float interval,
                  unsigned repeat = kRepeatForever, float delay = 0.0f, const bool* skipWhile = nullptr);
    void unschedule(Node* owner, const std::string& key);
    void unscheduleAll(Node* owner);
    bool isScheduled(const Node* owner, const std::string& key) const;
    /// Advances every schedule whose owner is not paused.
    void update(float dt);
    size_t size() const;

private:
    struct Entry {
        Node* owner = nullptr;
        std::string key;
        Callback callback;
        float interval = 0.0f;
        unsigned repeatsLeft = kRepeatForever;
        float delay = 0.0f;
        float elapsed = 0.0f;
        bool firstCall = true;
        bool alive = true;
        const bool* skipWhile = nullptr;
    };
    void compact();
    // Entries live behind pointers so a callback that schedules more cannot move the entry
    // that is running; additions during a pass wait in added_.
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<Entry>> added_;
    bool updating_ = false;
    bool needsCompact_ = false;
};

} // namespace engine
