
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/GameApp.h"
#include "board/TimerDisplay.h"

#include "board/BoardView.h"
#include "engine/core/Action.h"
#include "engine/graphics/Label.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "model/GoalTypes.h"
#include "rules/BoardState.h"
#include "rules/MoveTimers.h"
#include "rules/Timings.h"
#include "tile/GameTile.h"

namespace {

constexpr const char* kAtlas = "spine.atlas";
constexpr const char* kCountdownSound = "panicCountdown3Seconds.mp3";
// The fuse animation is three seconds long; its time scale stretches it to the timer.
constexpr float kFuseAnimationSeconds = 3.0f;
// Above the centre tile (z 3) and the row labels (z 4).
constexpr int kTimerNodeZ = 5;

// Panic label: a quarter of the centre tile tall, just above it, starting a little left of its
// centre; the stopwatch beside it is 0.8 of the label's height.
constexpr float kPanicLabelHeight = 0.25f;
constexpr float kPanicLabelLeft = 0.1f;
// Share of the centre tile's height left free between the tile's top and the label.
constexpr float kPanicLabelGap = 0.04f;
constexpr float kStopwatchHeight = 0.8f;
// Fuse display: under the centre tile, a little lower still for the selector.
constexpr float kFuseDrop = 0.65f;
constexpr float kSelectorExtraDrop = 0.01f;

// A delay that keeps its clock in the board's state as it runs: how far into its tenth the
// countdown is, or what is left of the fuse. It waits exactly as a plain delay does, so the
// board holds the timers as they stand at every frame.
class ClockDelay final : public engine::IntervalAction {
public:
    enum class Clock { SinceTick, FuseLeft };
    /// into: how far its first run starts in (a timer rebuilt from a saved board goes on
    /// where it stood); later runs start from 0.
    ClockDelay(double seconds, rules::Clocks& clocks, Clock clock, double into = 0.0)
        : IntervalAction(seconds), clocks_(clocks), clock_(clock), into_(into) {}
    std::unique_ptr<engine::Action> clone() const override {
        return std::make_unique<ClockDelay>(duration_, clocks_, clock_);
    }
    void start(engine::Node* target) override {
        IntervalAction::start(target);
        elapsed_ = std::clamp(into_, 0.0, duration_);
        into_ = 0.0;
    }
    double step(double dt) override {
        const double left = IntervalAction::step(dt);
        if (clock_ == Clock::SinceTick) {
            clocks_.sinceTick = elapsed_;
        } else {
            clocks_.moveTimerLeft = duration_ - elapsed_;
        }
        return left;
    }

protected:
    void update(float) override {}

private:
    rules::Clocks& clocks_;
    Clock clock_;
    double into_;
};

} // namespace

bool TimerDisplay::timedMoveGame() const {
    return GoalTypes::isTimedMoveType(host_.timerGoalType());
}

void TimerDisplay::makeNode() {
    node = host_.timerLayer().addChild(engine::Node::create<engine::Node>());
}

void TimerDisplay::build() {
    const BoardView& s = view_;
    if (!node) return;
    node->setLocalZOrder(kTimerNodeZ);
    const float centreHeight = s.tileSize.height * (s.blankScale > 0.0f ? s.centreScale / s.blankScale : 1.0f);
    const float centreWidth = s.tileSize.width * (s.blankScale > 0.0f ? s.centreScale / s.blankScale : 1.0f);

    auto made = engine::Label::createWithBMFont("11FontNoShadow.fnt", "0.0", engine::TextHAlignment::Left);
    const float labelHeight = made->getContentSize().height;
    made->setScale(labelHeight > 0.0f ? kPanicLabelHeight * centreHeight / labelHeight : 1.0f);
    made->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    made->setColor(engine::Color3B(255, 0, 0));
    made->setPosition(s.centrePos.x - kPanicLabelLeft * centreWidth,
                      s.centrePos.y + (0.5f + kPanicLabelGap) * centreHeight);
    made->setVisible(false);
    label = node->addChild(std::move(made), 0);

    // The stopwatch is the label's child, so it shows and hides with it.
    auto stopwatch = engine::SkeletonAnimation::createWithBinaryFile("panicTimer.skel", kAtlas, 1.0f);
    const engine::Rect bounds = stopwatch->getBoundingBox();
    const float watchScale = bounds.size.height > 0.0f && labelHeight > 0.0f
                                 ? kStopwatchHeight * labelHeight / bounds.size.height
                                 : 1.0f;
    stopwatch->setScale(watchScale);
    stopwatch->setPosition(-0.6f * bounds.size.width * watchScale, 0.5f * labelHeight);
    stopwatch->setAnimation(0, "idle", true);
    panicStopwatch = label->addChild(std::move(stopwatch), 0);

    if (!timedMoveGame()) return;
    auto fuse = engine::SkeletonAnimation::createWithBinaryFile(
        GoalTypes::isDetonatorType(host_.timerGoalType()) ? "detonatorTimer.skel" : "selectorTimer.skel",
        kAtlas, 1.0f);
    fuse->setScale(s.centreScale);
    float drop = kFuseDrop * centreHeight;
    if (GoalTypes::isSelectorType(host_.timerGoalType())) drop += kSelectorExtraDrop * centreHeight;
    fuse->setPosition(s.centrePos.x, s.centrePos.y - drop);
    fuse->setTimeScale(kFuseAnimationSeconds / rules::moveTimerSeconds(host_.timerGoalType()));
    fuse->setVisible(false);
    modeTimer = node->addChild(std::move(fuse), 1);
}

void TimerDisplay::startPanic() {
    if (host_.timersHeld() || !node) return;
    // Started once per game; a second call replaces the countdown rather than doubling it.
    node->stopActionByTag(kPanicTickTag);
    tickPanic();
    if (host_.timersHeld()) return;
    if (GoalTypes::isPanicType(host_.timerGoalType())) {
        if (label) label->setVisible(true);
        node->stopActionByTag(kCountdownSoundTag);
        const double lead = rules::countdownSoundAfter(board_);
        node->runAction(engine::tagged(
            kCountdownSoundTag,
            engine::sequence(engine::delayTime(lead), engine::callFunc([this] { playCountdownSound(); }))));
    }
    node->runAction(engine::tagged(kPanicTickTag,
                                   engine::repeatForever(engine::sequence(
                                       std::make_unique<ClockDelay>(rules::timing::kPanicTick, board_.timers,
                                                                    ClockDelay::Clock::SinceTick),
                                       engine::callFunc([this] { tickPanic(); })))));
}

void TimerDisplay::resumeFromBoard() {
    if (host_.timersHeld() || !node) return;
    rules::Clocks& clocks = board_.timers;
    if (clocks.panicRunning) {
        node->stopActionByTag(kPanicTickTag);
        if (GoalTypes::isPanicType(host_.timerGoalType()) && label) label->setVisible(true);
        showTimeLeft();
        // The countdown sound is due where it would have been since play started.
        const double played =
            static_cast<double>(board_.setup.goalTime - board_.timeLeft) + clocks.sinceTick;
        const double lead = rules::countdownSoundAfter(board_) - played;
        node->stopActionByTag(kCountdownSoundTag);
        if (GoalTypes::isPanicType(host_.timerGoalType()) && lead > 0.0)
            node->runAction(engine::tagged(
                kCountdownSoundTag, engine::sequence(engine::delayTime(lead),
                                                     engine::callFunc([this] { playCountdownSound(); }))));
        node->runAction(engine::tagged(
            kPanicTickTag, engine::repeatForever(engine::sequence(
                               std::make_unique<ClockDelay>(rules::timing::kPanicTick, clocks,
                                                            ClockDelay::Clock::SinceTick, clocks.sinceTick),
                               engine::callFunc([this] { tickPanic(); })))));
    }
    if (clocks.moveTimerRunning && GoalTypes::isTimedMoveType(host_.timerGoalType())) {
        node->stopActionByTag(kMoveTimerTag);
        if (modeTimer) {
            modeTimer->setAnimation(0, "timer", false);
            modeTimer->setVisible(true);
        }
        const bool detonator = rules::moveTimerExpiry(host_.timerGoalType()) == rules::MoveTimerExpiry::Loss;
        const double seconds = rules::moveTimerSeconds(host_.timerGoalType());
        node->runAction(engine::tagged(
            kMoveTimerTag,
            engine::sequence(std::make_unique<ClockDelay>(seconds, clocks, ClockDelay::Clock::FuseLeft,
                                                          seconds - clocks.moveTimerLeft),
                             engine::callFunc([this, detonator] { host_.fuseRanOut(detonator); }))));
    }
}

void TimerDisplay::tickPanic() {
    host_.traceTimerInput(RulesInput::Kind::StrikePanic);
    const rules::PanicTick tick = rules::strikePanic(board_);
    if (tick == rules::PanicTick::Stopped) {
        stopPanic();
        return;
    }
    showTimeLeft();
    if (tick == rules::PanicTick::Expired) {
        stopPanic();
        host_.panicRanOut();
    }
}

void TimerDisplay::showTimeLeft() {
    if (!label) return;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(board_.timeLeft));
    label->setString(text);
}

void TimerDisplay::stopPanic() {
    host_.traceTimerInput(RulesInput::Kind::StopPanic);
    rules::stopPanic(board_);
    if (node) node->stopActionByTag(kPanicTickTag);
    if (label) label->setVisible(false);
    if (timedMoveGame() && modeTimer) modeTimer->setVisible(false);
    // Only a reached goal cuts the countdown sound short; the scheduled one stays scheduled.
    if (board_.hasWon()) {
        host_.timerApp()->stopSfx(panicSfxId);
        panicSfxId = -1;
    }
}

void TimerDisplay::playCountdownSound() {
    panicSfxId = host_.timerApp()->playSfx(kCountdownSound, false, 1.0f);
}

void TimerDisplay::startMoveTimer() {
    if (host_.timersHeld() || !node) return;
    // A running fuse is replaced, never stacked.
    node->stopActionByTag(kMoveTimerTag);
    if (!timedMoveGame()) return;
    host_.traceTimerInput(RulesInput::Kind::StartMoveTimer);
    rules::startMoveTimer(board_);
    if (modeTimer) {
        modeTimer->setAnimation(0, "timer", false);
        modeTimer->setVisible(true);
    }
    const bool detonator = rules::moveTimerExpiry(host_.timerGoalType()) == rules::MoveTimerExpiry::Loss;
    const float seconds = rules::moveTimerSeconds(host_.timerGoalType());
    node->runAction(engine::tagged(
        kMoveTimerTag,
        engine::sequence(std::make_unique<ClockDelay>(seconds, board_.timers, ClockDelay::Clock::FuseLeft),
                         engine::callFunc([this, detonator] { host_.fuseRanOut(detonator); }))));
}

void TimerDisplay::stopMoveTimer() {
    if (modeTimer) modeTimer->setVisible(false);
    if (!timedMoveGame()) return;
    host_.traceTimerInput(RulesInput::Kind::StopMoveTimer);
    rules::stopMoveTimer(board_);
    if (node) node->stopActionByTag(kMoveTimerTag);
}

void TimerDisplay::restartMoveTimer() {
    if (timedMoveGame()) startMoveTimer();
}
