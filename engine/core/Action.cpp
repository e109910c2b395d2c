/*
 * Builds the timed and instant actions that animate a node, and the containers that run them in
 * order, side by side or over again. An action must be given its node with start() before it is
 * stepped; step(dt) then advances it and returns the part of dt it did not use, which a container
 * passes on so that chained actions lose no time between frames. Timed actions share one clock in
 * IntervalAction::step(), which turns elapsed time into a fraction from 0 to 1 for update().
 * Containers ask ActionManager after each inner step whether the running action was cancelled, and
 * if so return at once. clone() copies the settings and not the progress, so a copy has to be
 * started itself.
 */
#include "engine/core/Action.h"

#include <algorithm>
#include <limits>
#include <new>

#include "engine/core/ActionManager.h"
#include "engine/core/BlockPool.h"
#include "engine/core/Node.h"

namespace engine {
namespace {

// The steps of a sequence or spawn: a vector handed in as it is, or a pooled array that the
// variadic factories and clone() fill.
class StepList {
public:
    // The members initialise in declaration order, so vector_ has taken over the steps before
    // data_ and size_ read from it. The vector must not grow or shrink afterwards, or data_ would
    // point at freed memory.
    explicit StepList(std::vector<ActionPtr> steps)
        : vector_(std::move(steps)), data_(vector_.data()), size_(vector_.size()) {}
    // Moves the pointers out of the caller's array, leaving null ones there; the array itself
    // stays the caller's. The block is raw memory, so each pointer is constructed in place and not
    // assigned.
    StepList(ActionPtr* steps, std::size_t count) : data_(allocateSteps(count)), size_(count), pooled_(true) {
        for (std::size_t i = 0; i < count; ++i)
            new (&data_[i]) ActionPtr(std::move(steps[i]));
    }
    // Marks a deep copy, which clones each step, so that it cannot be mistaken for the deleted
    // copy constructor. It only refers to the source, which must outlive the constructor call.
    struct CloneOf {
        const StepList& source;
    };
    explicit StepList(CloneOf of)
        : data_(allocateSteps(of.source.size_)), size_(of.source.size_), pooled_(true) {
        for (std::size_t i = 0; i < size_; ++i)
            new (&data_[i]) ActionPtr(of.source.data_[i]->clone());
    }
    // A memberwise copy would leave two lists pointing at one array of steps.
    StepList(const StepList&) = delete;
    StepList& operator=(const StepList&) = delete;
    // With a vector the steps are destroyed by vector_ itself. A pooled array is destroyed by
    // hand, last step first, and its block goes back with the same byte count it was allocated
    // with.
    ~StepList() {
        if (!pooled_) return;
        for (std::size_t i = size_; i-- > 0;)
            data_[i].~ActionPtr();
        releaseBlock(data_, size_ * sizeof(ActionPtr));
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    ActionPtr& operator[](std::size_t i) { return data_[i]; }
    ActionPtr* begin() { return data_; }
    ActionPtr* end() { return data_ + size_; }
    const ActionPtr* begin() const { return data_; }
    const ActionPtr* end() const { return data_ + size_; }

private:
    // Returns memory with no ActionPtr constructed in it. A count of 0 allocates nothing and gives
    // null, so begin() equals end() and loops over the list do not run.
    static ActionPtr* allocateSteps(std::size_t count) {
        return count ? static_cast<ActionPtr*>(allocateBlock(count * sizeof(ActionPtr))) : nullptr;
    }
    std::vector<ActionPtr> vector_;
    ActionPtr* data_ = nullptr;
    std::size_t size_ = 0;
    bool pooled_ = false;
};

// --- Actions ------------------------------------------------------------------------------------

// Float sums of frame steps land a hair short of round durations (6 × 1/60 < 0.1);
// anything this close counts as done.
constexpr double kTimeEpsilon = 1e-7;

// The cast cuts off the fraction, so adding 0.5 first rounds to the nearest value: from 0 to 255
// at t = 0.25 gives 63.75, then 64.25, then 64. The clamp keeps the sum within a byte, as 255 +
// 0.5 would otherwise pass its top.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    float v = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
    return static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

// Changes nothing on the node; the waiting is done by the clock in IntervalAction::step().
class DelayTime final : public IntervalAction {
public:
    using IntervalAction::IntervalAction;
    std::unique_ptr<Action> clone() const override { return std::make_unique<DelayTime>(duration_); }

protected:
    void update(float) override {}
};

class MoveTo final : public IntervalAction {
public:
    MoveTo(double d, Vec2 to, bool relative) : IntervalAction(d), to_(to), relative_(relative) {}
    // The start point is read here and not when the action is created, so a move later in a
    // sequence begins where the earlier steps left the node. A relative move works out its end
    // anew on each start: an offset of 10 from x = 5 ends at 15, and a repeated round goes on to
    // 25.
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->getPosition();
        end_ = relative_ ? from_ + to_ : to_;
    }
    std::unique_ptr<Action> clone() const override {
        return std::make_unique<MoveTo>(duration_, to_, relative_);
    }

protected:
    void update(float t) override { target_->setPosition(from_ + (end_ - from_) * t); }

private:
    // to_ is the target point, or the offset when relative_ is set. It stays as given, so clone()
    // and a restart can use it again; end_ is the point worked out for the current run.
    Vec2 to_, from_, end_;
    bool relative_;
};

class ScaleTo final : public IntervalAction {
public:
    ScaleTo(double d, float sx, float sy, bool relative)
        : IntervalAction(d), sx_(sx), sy_(sy), relative_(relative) {}
    // A relative scale multiplies the scale found at the start: a factor of 2 on a node at 1.5
    // ends at 3.
    void start(Node* target) override {
        IntervalAction::start(target);
        fromX_ = target->getScaleX();
        fromY_ = target->getScaleY();
        endX_ = relative_ ? fromX_ * sx_ : sx_;
        endY_ = relative_ ? fromY_ * sy_ : sy_;
    }
    std::unique_ptr<Action> clone() const override {
        return std::make_unique<ScaleTo>(duration_, sx_, sy_, relative_);
    }

protected:
    void update(float t) override {
        target_->setScaleX(fromX_ + (endX_ - fromX_) * t);
        target_->setScaleY(fromY_ + (endY_ - fromY_) * t);
    }

private:
    float sx_, sy_, fromX_ = 1, fromY_ = 1, endX_ = 1, endY_ = 1;
    bool relative_;
};

class SkewTo final : public IntervalAction {
public:
    SkewTo(double d, float kx, float ky) : IntervalAction(d), kx_(kx), ky_(ky) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        fromX_ = target->getSkewX();
        fromY_ = target->getSkewY();
    }
    std::unique_ptr<Action> clone() const override { return std::make_unique<SkewTo>(duration_, kx_, ky_); }

protected:
    void update(float t) override {
        target_->setSkewX(fromX_ + (kx_ - fromX_) * t);
        target_->setSkewY(fromY_ + (ky_ - fromY_) * t);
    }

private:
    float kx_, ky_, fromX_ = 0, fromY_ = 0;
};

class RotateTo final : public IntervalAction {
public:
    RotateTo(double d, float to) : IntervalAction(d), to_(to) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->getRotation();
    }
    std::unique_ptr<Action> clone() const override { return std::make_unique<RotateTo>(duration_, to_); }

protected:
    // Interpolates the plain number and does not look for the shorter way round: from 350 to 10
    // the halfway value is 180.
    void update(float t) override { target_->setRotation(from_ + (to_ - from_) * t); }

private:
    float to_, from_ = 0;
};

class TintTo final : public IntervalAction {
public:
    TintTo(double d, Color3B to) : IntervalAction(d), to_(to) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->getColor();
    }
    std::unique_ptr<Action> clone() const override { return std::make_unique<TintTo>(duration_, to_); }

protected:
    // Each channel is rounded on its own and computed from the starting colour, so rounding errors
    // do not add up over the frames.
    void update(float t) override {
        target_->setColor(
            Color3B(lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)));
    }

private:
    Color3B to_, from_;
};

class FadeTo final : public IntervalAction {
public:
    FadeTo(double d, uint8_t to) : IntervalAction(d), to_(to) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->getOpacity();
    }
    std::unique_ptr<Action> clone() const override { return std::make_unique<FadeTo>(duration_, to_); }

protected:
    void update(float t) override { target_->setOpacity(lerpByte(from_, to_, t)); }

private:
    uint8_t to_, from_ = 255;
};

/// An action of no length: does its work on its first step and hands the whole dt back.
class InstantAction : public Action {
public:
    double step(double dt) override {
        // done_ is set before perform(), so a callback that leads back into this step does not run
        // the work a second time.
        if (!done_) {
            done_ = true;
            perform();
        }
        return dt;
    }

protected:
    virtual void perform() = 0;
};

class Place final : public InstantAction {
public:
    explicit Place(Vec2 p) : p_(p) {}
    std::unique_ptr<Action> clone() const override { return std::make_unique<Place>(p_); }

protected:
    void perform() override { target_->setPosition(p_); }

private:
    Vec2 p_;
};

class SetVisible final : public InstantAction {
public:
    explicit SetVisible(bool v) : v_(v) {}
    std::unique_ptr<Action> clone() const override { return std::make_unique<SetVisible>(v_); }

protected:
    void perform() override { target_->setVisible(v_); }

private:
    bool v_;
};

class RemoveSelf final : public InstantAction {
public:
    std::unique_ptr<Action> clone() const override { return std::make_unique<RemoveSelf>(); }

protected:
    // The removal is the last use of the node here; step() afterwards only returns its own
    // argument.
    void perform() override { target_->removeFromParent(true); }
};

class CallFunc final : public InstantAction {
public:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    // The clone gets a copy of the function, so values captured by copy are separate for each
    // clone, while captured pointers and references still lead to the same objects.
    std::unique_ptr<Action> clone() const override { return std::make_unique<CallFunc>(fn_); }

protected:
    void perform() override {
        // Calling an empty std::function throws, so an action without a function does nothing.
        if (fn_) fn_();
    }

private:
    std::function<void()> fn_;
};

class Sequence final : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> steps) : steps_(std::move(steps)) {}
    Sequence(ActionPtr* steps, std::size_t count) : steps_(steps, count) {}
    explicit Sequence(StepList::CloneOf of) : steps_(of) {}
    // Only the first step is started. The others start when their turn comes, because they read
    // the node's position, scale or colour at that moment.
    void start(Node* target) override {
        Action::start(target);
        current_ = 0;
        if (!steps_.empty()) steps_[0]->start(target);
    }
    // Runs as many steps as fit into dt. With a delay of 0.1 and then a move of 0.2, a dt of 0.15
    // ends the delay, hands 0.05 to the move and leaves it a quarter of the way. An empty sequence
    // is done at once and returns the whole dt.
    double step(double dt) override {
        while (current_ < steps_.size()) {
            double left = steps_[current_]->step(dt);
            // A step's callback may have stopped us (stopAllActions, a scene change).
            if (ActionManager::currentActionCancelled()) return 0.0;
            // isDone() decides and not the time left: a step that ends exactly on the frame leaves
            // 0, and the next one is still started and stepped with 0, so an instant action after
            // it runs in the same tick.
            if (!steps_[current_]->isDone()) return 0.0;
            dt = left;
            if (++current_ < steps_.size()) steps_[current_]->start(target_);
        }
        done_ = true;
        return dt;
    }
    double getDuration() const override {
        double total = 0;
        for (const auto& s : steps_)
            total += s->getDuration();
        return total;
    }
    std::unique_ptr<Action> clone() const override {
        return std::make_unique<Sequence>(StepList::CloneOf{steps_});
    }

private:
    StepList steps_;
    size_t current_ = 0;
};

class Spawn final : public Action {
public:
    explicit Spawn(std::vector<ActionPtr> parts) : parts_(std::move(parts)) {}
    Spawn(ActionPtr* parts, std::size_t count) : parts_(parts, count) {}
    explicit Spawn(StepList::CloneOf of) : parts_(of) {}
    // All parts start before one of them is stepped, so they read the same state of the node. Two
    // parts that set the same property do not add up: the later one in the list overwrites the
    // earlier one in each tick.
    void start(Node* target) override {
        Action::start(target);
        for (auto& p : parts_)
            p->start(target);
    }
    // Each part gets the full dt. Parts of 0.1 and 0.3 stepped by 0.4 leave 0.3 and 0.1, and the
    // smaller, 0.1, is returned. Without parts the whole dt comes back.
    double step(double dt) override {
        // Ends with its longest part: the time left is what the longest part did not use.
        double left = dt;
        bool allDone = true;
        for (auto& p : parts_) {
            // A part that ended in an earlier tick has no say in the time left.
            if (p->isDone()) continue;
            double l = p->step(dt);
            if (ActionManager::currentActionCancelled()) return 0.0;
            if (p->isDone()) {
                left = std::min(left, l);
            } else {
                allDone = false;
            }
        }
        if (!allDone) return 0.0;
        done_ = true;
        return left;
    }
    double getDuration() const override {
        double longest = 0;
        for (const auto& p : parts_)
            longest = std::max(longest, p->getDuration());
        return longest;
    }
    std::unique_ptr<Action> clone() const override {
        return std::make_unique<Spawn>(StepList::CloneOf{parts_});
    }

private:
    StepList parts_;
};

class Repeat final : public Action {
public:
    Repeat(ActionPtr inner, unsigned times) : inner_(std::move(inner)), times_(times) {}
    void start(Node* target) override {
        Action::start(target);
        count_ = 0;
        // With no rounds to run the inner action is never started, and step() hands back the whole
        // dt.
        if (times_ == 0) {
            done_ = true;
            return;
        }
        inner_->start(target);
    }
    // Carries the time left from round to round: three rounds of 0.1 stepped by 0.25 finish two
    // and put 0.05 into the third.
    double step(double dt) override {
        if (done_) return dt;
        const bool zeroLength = inner_->getDuration() <= 0.0;
        while (true) {
            double left = inner_->step(dt);
            if (ActionManager::currentActionCancelled()) return 0.0;
            if (!inner_->isDone()) return 0.0;
            // The count is compared before the restart, so the inner action is not started again
            // after its last round. The second test keeps an endless repeat going even when the
            // counter reaches the value of kForever.
            if (++count_ >= times_ && times_ != kForever) {
                done_ = true;
                return left;
            }
            // Restarted even when no time is left, so the next tick finds an inner action that is
            // ready to step. A zero-length action repeated 3 times therefore takes three ticks,
            // although getDuration() gives 0.
            inner_->start(target_);
            dt = left;
            // A repeat of nothing must not spin: one round per tick.
            if (zeroLength || dt <= 0.0) return 0.0;
        }
    }
    double getDuration() const override {
        // Infinity carries through the sum of a sequence and the maximum of a spawn, so a
        // container holding an endless repeat reports an endless length too.
        if (times_ == kForever) return std::numeric_limits<double>::infinity();
        return inner_->getDuration() * times_;
    }
    std::unique_ptr<Action> clone() const override {
        return std::make_unique<Repeat>(inner_->clone(), times_);
    }
    // The largest unsigned value stands for no limit, so repeat() called with that number never
    // ends either.
    static constexpr unsigned kForever = 0xFFFFFFFFu;

private:
    ActionPtr inner_;
    unsigned times_;
    unsigned count_ = 0;
};

} // namespace

// The derived actions inherit this, so make_unique takes their memory from the block pool as well;
// size is that of the derived type.
void* Action::operator new(std::size_t size) {
    return allocateBlock(size);
}
// The pool needs the size the block was allocated with. Deleting through an Action pointer passes
// the derived type's size only by way of a virtual destructor.
void Action::operator delete(void* block, std::size_t size) noexcept {
    releaseBlock(block, size);
}

double detail::CallbackAction::step(double dt) {
    if (!done_) {
        done_ = true;
        invoke();
    }
    return dt;
}

// Takes the actions out of the caller's array and into a pooled one, without building a vector.
ActionPtr detail::sequenceOf(ActionPtr* steps, std::size_t count) {
    return std::make_unique<Sequence>(steps, count);
}
ActionPtr detail::spawnOf(ActionPtr* steps, std::size_t count) {
    return std::make_unique<Spawn>(steps, count);
}

// Clearing done_ is what lets Repeat run the same action again; overrides have to call this before
// they read the node.
void Action::start(Node* target) {
    target_ = target;
    done_ = false;
}

void IntervalAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0.0;
}

// Returns the time beyond the end: with 0.09 of 0.1 elapsed, a dt of 0.03 returns 0.02. Once done,
// it returns dt untouched and no longer updates the node.
double IntervalAction::step(double dt) {
    if (done_) return dt;
    elapsed_ += dt;
    // The tolerance can end the action slightly early, which would make the time left negative,
    // hence the max with 0. A duration of 0 ends here on the first step, even for a dt of 0.
    if (elapsed_ + kTimeEpsilon >= duration_) {
        double left = std::max(0.0, elapsed_ - duration_);
        elapsed_ = duration_;
        done_ = true;
        // The last update gets exactly 1, whatever the frame times added up to.
        update(1.0f);
        return left;
    }
    update(duration_ > 0 ? static_cast<float>(elapsed_ / duration_) : 1.0f);
    return 0.0;
}

ActionPtr delayTime(double seconds) {
    return std::make_unique<DelayTime>(seconds);
}
ActionPtr moveTo(double seconds, Vec2 position) {
    return std::make_unique<MoveTo>(seconds, position, false);
}
ActionPtr moveBy(double seconds, Vec2 delta) {
    return std::make_unique<MoveTo>(seconds, delta, true);
}
ActionPtr scaleTo(double seconds, float scale) {
    return std::make_unique<ScaleTo>(seconds, scale, scale, false);
}
ActionPtr scaleTo(double seconds, float sx, float sy) {
    return std::make_unique<ScaleTo>(seconds, sx, sy, false);
}
ActionPtr scaleBy(double seconds, float f) {
    return std::make_unique<ScaleTo>(seconds, f, f, true);
}
ActionPtr scaleBy(double seconds, float fx, float fy) {
    return std::make_unique<ScaleTo>(seconds, fx, fy, true);
}
ActionPtr skewTo(double seconds, float kx, float ky) {
    return std::make_unique<SkewTo>(seconds, kx, ky);
}
ActionPtr rotateTo(double seconds, float degrees) {
    return std::make_unique<RotateTo>(seconds, degrees);
}
ActionPtr tintTo(double seconds, Color3B color) {
    return std::make_unique<TintTo>(seconds, color);
}
// Starts from the opacity the node has, not from 0; a node that is already opaque shows no change.
ActionPtr fadeIn(double seconds) {
    return std::make_unique<FadeTo>(seconds, 255);
}
ActionPtr fadeOut(double seconds) {
    return std::make_unique<FadeTo>(seconds, 0);
}
ActionPtr fadeTo(double seconds, uint8_t opacity) {
    return std::make_unique<FadeTo>(seconds, opacity);
}
ActionPtr place(Vec2 position) {
    return std::make_unique<Place>(position);
}
ActionPtr show() {
    return std::make_unique<SetVisible>(true);
}
ActionPtr hide() {
    return std::make_unique<SetVisible>(false);
}
ActionPtr removeSelf() {
    return std::make_unique<RemoveSelf>();
}
ActionPtr callFunc(std::function<void()> fn) {
    return std::make_unique<CallFunc>(std::move(fn));
}
// The steps must not be null, as the containers call them without a check.
ActionPtr sequence(std::vector<ActionPtr> steps) {
    return std::make_unique<Sequence>(std::move(steps));
}
ActionPtr spawn(std::vector<ActionPtr> parts) {
    return std::make_unique<Spawn>(std::move(parts));
}
ActionPtr repeat(ActionPtr action, unsigned times) {
    return std::make_unique<Repeat>(std::move(action), times);
}
// Never becomes done, so a step placed after it in a sequence is not reached, and a spawn that
// holds it does not end.
ActionPtr repeatForever(ActionPtr action) {
    return std::make_unique<Repeat>(std::move(action), Repeat::kForever);
}

} // namespace engine
