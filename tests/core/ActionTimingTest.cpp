// Timing of actions and schedules on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "support/EmptySceneFixture.h"

using namespace engine;

namespace {

// Runs actions and schedules on nodes of an empty scene while the headless backend moves a virtual
// clock by hand, so a firing time can be checked against the frame step. Call-backs write the
// director's total time, or a count, into locals of the test, and the checks read them once
// advance() has returned. Call-backs fire on ticks, which is why the time bounds allow one step
// plus a tiny rounding margin. Where advance() gets a second argument, it is the length of a tick
// in seconds.
class ActionTiming : public EmptySceneFixture {
protected:
    void SetUp() override {
        EmptySceneFixture::SetUp();
        node_ = scene_->addChild(std::make_unique<Node>());
    }

    Node* node_ = nullptr;
};

TEST_F(ActionTiming, SequenceHandsLeftoverTimeToTheNextStep) {
    // Whatever the frame step, a 0.1 s delay then a call-back fires within one step of 0.1 s.
    for (double step : {1.0 / 60.0, 1.0 / 7.0, 0.03, 0.001, 0.1}) {
        SCOPED_TRACE(step);
        // The checks compare the total time with 0.1 itself, so each step size needs the clock
        // back at zero and a fresh node_.
        SetUp();
        double firedAt = -1;
        node_->runAction(sequence(delayTime(0.1), callFunc([&] { firedAt = Director::get().getTotalTime(); })));
        backend_.advance(0.5, step);
        ASSERT_GE(firedAt, 0.0);
        // With a step of 0.03 the ticks fall at 0.09 and 0.12, so the call-back fires at 0.12,
        // under the bound of 0.13.
        EXPECT_GE(firedAt, 0.1 - 1e-6);
        EXPECT_LT(firedAt, 0.1 + step + 1e-6);
    }
}

TEST_F(ActionTiming, DurationsOfASequenceAddUpExactly) {
    // Ten 0.1 s moves in a row end at 1.0 s, not a frame late per step.
    double endedAt = -1;
    std::vector<ActionPtr> steps;
    for (int i = 0; i < 10; ++i) steps.push_back(moveBy(0.1, Vec2(1, 0)));
    steps.push_back(callFunc([&] { endedAt = Director::get().getTotalTime(); }));
    node_->runAction(sequence(std::move(steps)));
    backend_.advance(2.0, 1.0 / 60.0);
    // One frame lost per move would end the row near 1.167 s, well past the bound of about 1.017
    // s.
    EXPECT_NEAR(endedAt, 1.0, 1.0 / 60.0 + 1e-6);
    EXPECT_NEAR(node_->getPositionX(), 10.0f, 1e-4f);
}

TEST_F(ActionTiming, SpawnEndsWithItsLongestPart) {
    double endedAt = -1;
    node_->runAction(sequence(spawn(moveTo(0.2, Vec2(10, 0)), scaleTo(0.5, 2.0f), fadeOut(0.3)),
                              callFunc([&] { endedAt = Director::get().getTotalTime(); })));
    backend_.advance(1.0, 0.01);
    EXPECT_NEAR(endedAt, 0.5, 0.01 + 1e-6);
    // The move ends at 0.2 s and the fade at 0.3 s; both must hold their end values while the
    // scale runs on to 0.5 s.
    EXPECT_EQ(node_->getPosition(), Vec2(10, 0));
    EXPECT_FLOAT_EQ(node_->getScale(), 2.0f);
    EXPECT_EQ(node_->getOpacity(), 0);
}

TEST_F(ActionTiming, RepeatForeverKeepsItsPeriod) {
    std::vector<double> calls;
    node_->runAction(repeatForever(sequence(delayTime(0.25), callFunc([&] { calls.push_back(Director::get().getTotalTime()); }))));
    backend_.advance(10.0, 1.0 / 60.0);
    // A round is 15 frames and the fortieth call falls due at 10.0 s, on the last tick; one extra
    // frame per round would leave 37 calls.
    ASSERT_EQ(calls.size(), 40u);
    for (size_t i = 0; i < calls.size(); ++i) {
        // No drift: the k-th call stays within one frame of k * 0.25 s.
        EXPECT_NEAR(calls[i], 0.25 * static_cast<double>(i + 1), 1.0 / 60.0 + 1e-6) << i;
    }
}

TEST_F(ActionTiming, RepeatRunsItsCountAndAZeroLengthRepeatDoesNotSpin) {
    int counted = 0, spun = 0;
    node_->runAction(repeat(sequence(delayTime(0.1), callFunc([&] { ++counted; })), 3));
    // A call-back takes no time, so its rounds cannot use up a tick; the repeat has to stop after
    // one round and wait, and 1.0 / 0.05 gives 20.
    node_->runAction(repeatForever(callFunc([&] { ++spun; })));
    backend_.advance(1.0, 0.05);
    EXPECT_EQ(counted, 3);
    EXPECT_EQ(spun, 20); // once per tick
}

TEST_F(ActionTiming, StopByTagStopsOnlyThatTag) {
    node_->runAction(tagged(1, moveBy(1.0, Vec2(100, 0))));
    node_->runAction(tagged(2, scaleTo(1.0, 3.0f)));
    node_->runAction(tagged(1, fadeOut(1.0)));
    backend_.advance(0.5);
    node_->stopAllActionsByTag(1);
    backend_.advance(1.0);
    // Stopped halfway, the values stay where they are: 50 of 100, and about 128 of 255. The
    // margins cover which tick came last before the stop.
    EXPECT_NEAR(node_->getPositionX(), 50.0f, 2.0f);
    EXPECT_FLOAT_EQ(node_->getScale(), 3.0f);
    EXPECT_NEAR(node_->getOpacity(), 128, 3);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);

    node_->runAction(tagged(5, delayTime(1.0)));
    node_->runAction(tagged(5, delayTime(1.0)));
    // Unlike stopAllActionsByTag, this ends one action even when several share the tag.
    node_->stopActionByTag(5);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTiming, PauseFreezesActionsAndSchedulesAndResumeContinues) {
    int ticks = 0;
    node_->schedule([&](float) { ++ticks; }, 0.0f, "count");
    node_->runAction(moveBy(1.0, Vec2(100, 0)));
    backend_.advance(0.5, 0.05);
    node_->pause();
    float frozenAt = node_->getPositionX();
    int frozenTicks = ticks;
    backend_.advance(2.0, 0.05);
    EXPECT_FLOAT_EQ(node_->getPositionX(), frozenAt);
    EXPECT_EQ(ticks, frozenTicks);
    node_->resume();
    backend_.advance(0.5, 0.05);
    // The 2.0 s spent paused count for nothing: 0.5 s before and 0.5 s after make up the whole
    // move.
    EXPECT_NEAR(node_->getPositionX(), 100.0f, 1e-3f);
    EXPECT_EQ(ticks, frozenTicks + 10);
}

// A dormant update is passed over where it stands in the order: woken by a schedule before it
// in the same tick it runs in that tick, woken by one after it, from the next; and it gets the
// tick's own step, not the time it slept.
TEST_F(ActionTiming, ADormantUpdateIsPassedOverWhereItStands) {
    struct Ticker : Node {
        std::vector<std::string>* log = nullptr;
        float lastStep = 0;
        void update(float dt) override {
            log->push_back("update");
            lastStep = dt;
        }
    };
    std::vector<std::string> log;
    bool wakeBefore = false, wakeAfter = false;
    Node* first = scene_->addChild(std::make_unique<Node>());
    auto* ticker = scene_->addChild(std::make_unique<Ticker>());
    ticker->log = &log;
    first->schedule(
        [&](float) {
            log.push_back("before");
            if (wakeBefore) ticker->setUpdateDormant(false);
        },
        0.0f, "before");
    ticker->scheduleUpdate();
    // node_ joined the scene first, yet its call-back comes last: the order within a tick is that
    // of scheduling.
    node_->schedule(
        [&](float) {
            log.push_back("after");
            if (wakeAfter) ticker->setUpdateDormant(false);
        },
        0.0f, "after");
    const auto tick = [&] {
        log.clear();
        backend_.advance(0.05, 0.05);
        return log;
    };
    using Log = std::vector<std::string>;
    EXPECT_EQ(tick(), (Log{"before", "update", "after"}));
    ticker->setUpdateDormant(true);
    EXPECT_EQ(tick(), (Log{"before", "after"}));
    EXPECT_EQ(tick(), (Log{"before", "after"}));
    wakeBefore = true;
    EXPECT_EQ(tick(), (Log{"before", "update", "after"}));
    // It slept through two ticks, so a step that counted that time would be 0.15.
    EXPECT_FLOAT_EQ(ticker->lastStep, 0.05f);
    // Cleared before the ticker goes dormant again, or the first schedule would wake it and hide
    // what the later one does.
    wakeBefore = false;
    ticker->setUpdateDormant(true);
    wakeAfter = true;
    EXPECT_EQ(tick(), (Log{"before", "after"}));
    EXPECT_EQ(tick(), (Log{"before", "update", "after"}));
}

TEST_F(ActionTiming, ScheduleOnceAndIntervalsFireOnTime) {
    double onceAt = -1;
    std::vector<double> every;
    node_->scheduleOnce([&](float) { onceAt = Director::get().getTotalTime(); }, 0.5f, "once");
    node_->schedule([&](float) { every.push_back(Director::get().getTotalTime()); }, 0.2f, "every");
    backend_.advance(1.0, 0.01);
    EXPECT_NEAR(onceAt, 0.5, 0.01 + 1e-6);
    ASSERT_EQ(every.size(), 5u);
    EXPECT_NEAR(every.back(), 1.0, 0.01 + 1e-6);
    EXPECT_FALSE(node_->isScheduled("once"));
    node_->unschedule("every");
    backend_.advance(1.0, 0.01);
    EXPECT_EQ(every.size(), 5u);
}

} // namespace
