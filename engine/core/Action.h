#pragma once
// Timed actions. An action runs on one target node; the engine's action manager owns running
// actions and steps them once per tick. step() returns the time the action did not use, so a
// sequence hands the rest of a tick to its next step and durations add up exactly.
//
// A move starts a few dozen actions, so they do not come from the heap: actions, the steps of
// the variadic sequence() and spawn(), and the call-backs given to callFunc() as lambdas live
// in per-thread free lists of small blocks that are reused once warm (Action.cpp).

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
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

    /// Blocks for actions come from the free lists; deleting through ActionPtr hands them back.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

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

namespace detail {

/// A sequence or spawn of the `count` steps moved out of `steps`, kept in a pooled block.
ActionPtr sequenceOf(ActionPtr* steps, std::size_t count);
ActionPtr spawnOf(ActionPtr* steps, std::size_t count);

/// An action of no length that runs a call-back on its first step and hands the whole dt back.
class CallbackAction : public Action {
public:
    double step(double dt) override;

protected:
    virtual void invoke() = 0;
};

/// callFunc() for a lambda or function object: the call-back is stored in the action itself,
/// not behind std::function.
template <class F> class CallFuncOf final : public CallbackAction {
    static_assert(alignof(F) <= alignof(std::max_align_t), "over-aligned call-backs are not pooled");

public:
    template <class G> explicit CallFuncOf(G&& fn) : fn_(std::forward<G>(fn)) {}
    std::unique_ptr<Action> clone() const override { return std::make_unique<CallFuncOf>(fn_); }

protected:
    void invoke() override {
        if constexpr (std::is_pointer_v<F>) {
            if (!fn_) return;
        }
        fn_();
    }

private:
    F fn_;
};

} // namespace detail

/// callFunc with a lambda, function object or function pointer (a null pointer does nothing).
template <class F>
requires(std::is_invocable_v<std::decay_t<F>&> &&
         !std::is_same_v<std::decay_t<F>, std::function<void()>>) ActionPtr callFunc(F&& fn) {
    return std::make_unique<detail::CallFuncOf<std::decay_t<F>>>(std::forward<F>(fn));
}

/// Builds a vector of actions from a braced list of move-only pointers:
/// sequence(actions(delayTime(1), callFunc(f))).
template <class... A> std::vector<ActionPtr> actions(A&&... parts) {
    std::vector<ActionPtr> list;
    list.reserve(sizeof...(parts));
    (list.push_back(std::forward<A>(parts)), ...);
    return list;
}
template <class... A> ActionPtr sequence(ActionPtr first, A&&... rest) {
    ActionPtr steps[] = {std::move(first), std::forward<A>(rest)...};
    return detail::sequenceOf(steps, 1 + sizeof...(A));
}
template <class... A> ActionPtr spawn(ActionPtr first, A&&... rest) {
    ActionPtr steps[] = {std::move(first), std::forward<A>(rest)...};
    return detail::spawnOf(steps, 1 + sizeof...(A));
}

/// Tags an action and returns it: runAction(tagged(7, sequence(...))).
inline ActionPtr tagged(int tag, ActionPtr action) {
    action->setTag(tag);
    return action;
}

} // namespace engine
