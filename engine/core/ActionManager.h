#pragma once
// Owns every running action. Actions are stepped in the order they were started; actions
// started during a pass first step on the next tick.

#include <memory>
#include <vector>

#include "engine/core/Action.h"

namespace engine {

class Node;

class ActionManager {
public:
    Action* add(Node* target, ActionPtr action);
    void removeAllFromTarget(Node* target);
    void remove(Action* action);
    void removeByTag(Node* target, int tag, bool all);
    Action* getByTag(const Node* target, int tag) const;
    size_t countForTarget(const Node* target) const;
    /// Steps every action whose target is not paused; finished actions are dropped.
    void update(double dt);
    size_t size() const;
    /// True while an action is being stepped and something removed it (a call-back stopped
    /// its own node's actions or replaced the scene); composite actions stop at once then.
    static bool currentActionCancelled();

private:
    struct Entry {
        Node* target = nullptr; // null once removed; the action is freed after the pass
        ActionPtr action;
    };
    void drop(Entry& entry);
    void compact();
    std::vector<Entry> entries_;
    std::vector<Entry> added_;
    bool updating_ = false;
    bool needsCompact_ = false;
};

} // namespace engine
