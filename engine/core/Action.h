#pragma once
// Timed actions. An action runs on one target node; the engine's action manager owns running
// actions and steps them once per tick. step() returns the time the action did not use, so a
// sequence hands the rest of a tick to its next step and durations add up exactly.

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/core/Types.h"

namespace engine {

class Node;

class Action {
public:
    static constexpr int kInvalidTag = -1;

    virtual ~Action() = default;
    /// (Re)starts the action on target: captures start values, resets elapsed time.
    virtual void start(Node* target);
    /// Advances by dt seconds (dt >= 0). Returns the unused part of dt once the action is done,
    /// and 0 while it runs. A zero-length action completes on its first step.
    virtual double step(double dt) = 0;
    bool isDone() const { return done_; }
    /// A fresh copy in the not-started state (used by repeats).
    virtual std::unique_ptr<Action> clone() const = 0;
    /// Total length in seconds (infinite for repeat forever).
    virtual double getDuration() const { return 0.0; }

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    Node* getTarget() const { return target_; }

protected:
    Node* target_ = nullptr;
    bool done_ = false;
    int tag_ = kInvalidTag;
};

using ActionPtr = std::unique_ptr<Action>;

/// Base of actions with a length: update(t) gets the progress 0..1.
class IntervalAction : public Action {
public:
    explicit IntervalAction(double duration) : duration_(duration < 0 ? 0 : duration) {}
    void start(Node* target) override;
    double step(double dt) override;
    double getDuration() const override { return duration_; }
    double getElapsed() const { return elapsed_; }

protected:
    virtual void update(float progress) = 0;
    double duration_;
    double elapsed_ = 0.0;
};

// Factories. Durations in seconds, positions in the parent's points, angles in degrees.
ActionPtr delayTime(double seconds);
ActionPtr moveTo(double seconds, Vec2 position);
ActionPtr moveBy(double seconds, Vec2 delta);
ActionPtr scaleTo(double seconds, float scale);
ActionPtr scaleTo(double seconds, float scaleX, float scaleY);
ActionPtr scaleBy(double seconds, float factor);
ActionPtr scaleBy(double seconds, float factorX, float factorY);
ActionPtr skewTo(double seconds, float skewX, float skewY);
ActionPtr rotateTo(double seconds, float degrees);
ActionPtr tintTo(double seconds, Color3B color);
ActionPtr fadeIn(double seconds);
ActionPtr fadeOut(double seconds);
ActionPtr fadeTo(double seconds, uint8_t opacity);
ActionPtr place(Vec2 position);
ActionPtr show();
ActionPtr hide();
ActionPtr removeSelf();
ActionPtr callFunc(std::function<void()> fn);
ActionPtr sequence(std::vector<ActionPtr> steps);
ActionPtr spawn(std::vector<ActionPtr> parts);
ActionPtr repeat(ActionPtr action, unsigned times);
ActionPtr repeatForever(ActionPtr action);

/// Builds a vector of actions from a braced list of move-only pointers:
/// sequence(actions(delayTime(1), callFunc(f))).
template <class... A> std::vector<ActionPtr> actions(A&&... parts) {
    std::vector<ActionPtr> list;
    list.reserve(sizeof...(parts));
    (list.push_back(std::forward<A>(parts)), ...);
    return list;
}
template <class... A> ActionPtr sequence(ActionPtr first, A&&... rest) {
    return sequence(actions(std::move(first), std::forward<A>(rest)...));
}
template <class... A> ActionPtr spawn(ActionPtr first, A&&... rest) {
    return spawn(actions(std::move(first), std::forward<A>(rest)...));
}

/// Tags an action and returns it: runAction(tagged(7, sequence(...))).
inline ActionPtr tagged(int tag, ActionPtr action) {
    action->setTag(tag);
    return action;
}

} // namespace engine
