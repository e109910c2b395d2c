// Tracks, queues, loops, time scale, set-up resets and listeners of SkeletonAnimation, on a
// hand-made skeleton whose poses are exact at quarter-second steps.
#include "SkeletonTestSupport.h"

#include "engine/backends/headless/HeadlessBackend.h"

namespace skeleton_test {
namespace {

using AnimationState = SkeletonTest;

TEST_F(AnimationState, AnAnimationReachesItsEndPoseAndLeavesItsTrack) {
    auto s = fixture();
    ASSERT_TRUE(s->isValid());
    int completes = 0, ends = 0;
    TrackEntry* entry = s->setAnimation(0, "move", false);
    ASSERT_NE(entry, nullptr);
    entry->setCompleteListener([&](TrackEntry*) { ++completes; });
    entry->setEndListener([&](TrackEntry*) { ++ends; });

    s->update(0);
    EXPECT_FLOAT_EQ(boneX(*s), 10); // translations add to the set-up pose
    run(*s, 0.5f);
    EXPECT_FLOAT_EQ(boneX(*s), 60);
    EXPECT_TRUE(s->isAnimationPlaying(0));
    EXPECT_EQ(s->getCurrentAnimationName(0), "move");
    run(*s, 0.75f);
    EXPECT_FLOAT_EQ(boneX(*s), 110);
    EXPECT_FALSE(s->isAnimationPlaying(0));
    EXPECT_EQ(s->getCurrent(0), nullptr);
    EXPECT_EQ(s->getCurrentAnimationName(0), "");
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(ends, 1);
    run(*s, 1.0f);
    EXPECT_EQ(completes, 1);
}

TEST_F(AnimationState, ARestartShowsTheFirstFrameWithoutWaitingForAnUpdate) {
    // The fuse timer restarts from an action callback; the frame drawn next must not show the
    // burnt-down fuse of the last run.
    auto s = fixture();
    s->setAnimation(0, "move", false);
    s->update(5);
    EXPECT_FLOAT_EQ(boneX(*s), 110);
    s->setAnimation(0, "move", false);
    EXPECT_FLOAT_EQ(boneX(*s), 10);
    s->update(5);
    s->addAnimation(0, "move", false, 0);
    EXPECT_FLOAT_EQ(boneX(*s), 10);
}

TEST_F(AnimationState, OneHugeStepShowsTheEndPose) {
    // The tutorial advances its range tiles by 200 s at once to show "place" finished.
    auto s = fixture();
    s->setAnimation(0, "move", false);
    s->update(200);
    EXPECT_FLOAT_EQ(boneX(*s), 110);
    EXPECT_EQ(s->getCurrent(0), nullptr);
}

TEST_F(AnimationState, ASetUpResetAfterAFinishedAnimationSticks) {
    // A finished entry is not applied again, so the game's "slots to set-up pose" after a
    // fade really shows the slot again.
    auto s = fixture();
    s->setAnimation(0, "fade", false);
    run(*s, 1.0f);
    EXPECT_EQ(s->getSlotColor("box").a, 0);
    s->setSlotsToSetupPose();
    run(*s, 1.0f);
    EXPECT_EQ(s->getSlotColor("box").a, 255);
}

TEST_F(AnimationState, SetUpPoseResetsBonesAndSlotsSeparately) {
    auto s = fixture();
    s->setAnimation(0, "move", false);
    s->setAnimation(1, "tint", false);
    s->setAnimation(2, "swap", false);
    run(*s, 0.75f);
    EXPECT_FLOAT_EQ(boneX(*s), 85);
    EXPECT_EQ(s->getAttachmentName("box"), "alt");
    EXPECT_EQ(s->getSlotColor("box").r, 64);

    s->setSlotsToSetupPose();
    EXPECT_EQ(s->getAttachmentName("box"), "box");
    EXPECT_EQ(s->getSlotColor("box"), Color4B(255, 255, 255, 255));
    EXPECT_FLOAT_EQ(boneX(*s), 85);
    s->setBonesToSetupPose();
    EXPECT_FLOAT_EQ(boneX(*s), 10);

    s->clearTracks();
    s->setAnimation(0, "grow", false);
    s->setAnimation(1, "spin", false);
    run(*s, 0.5f);
    s->setToSetupPose();
    SkeletonAnimation::BonePose pose;
    ASSERT_TRUE(s->getBonePose("mover", pose));
    EXPECT_FLOAT_EQ(pose.rotation, 0);
    EXPECT_FLOAT_EQ(pose.scaleX, 1);
    EXPECT_FLOAT_EQ(pose.scaleY, 1);
}

struct QueueCase {
    const char* name;
    const char* first;
    bool firstLoops;
    float queuedAt; // seconds of play before addAnimation
    float delay;
    float expectedStart; // seconds after the first started at which "spin" starts
};

void PrintTo(const QueueCase& c, std::ostream* out) {
    *out << "{" << c.name << ": after " << c.first << (c.firstLoops ? " looping" : "") << ", queued at "
         << c.queuedAt << " s, delay " << c.delay << " s -> starts at " << c.expectedStart << " s}";
}

class QueuedAnimation : public SkeletonTest, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(QueuedAnimation, StartsWhenItsDelaySays) {
    const QueueCase& c = GetParam();
    auto s = fixture();
    s->setAnimation(0, c.first, c.firstLoops);
    run(*s, c.queuedAt);
    TrackEntry* spin = s->addAnimation(0, "spin", false, c.delay);
    ASSERT_NE(spin, nullptr);
    EXPECT_FALSE(spin->hasStarted());
    float t = c.queuedAt;
    while (t + 0.25f < c.expectedStart) {
        s->update(0.25f);
        t += 0.25f;
        EXPECT_EQ(s->getCurrentAnimationName(0), c.first) << "at " << t;
    }
    // Step to just past the start: the extra time is carried into the new entry.
    const float past = c.expectedStart - t + 0.125f;
    s->update(past);
    EXPECT_EQ(s->getCurrentAnimationName(0), "spin");
    ASSERT_EQ(s->getCurrent(0), spin);
    EXPECT_FLOAT_EQ(spin->getTrackTime(), 0.125f);
    SkeletonAnimation::BonePose pose;
    s->getBonePose("mover", pose);
    EXPECT_FLOAT_EQ(pose.rotation, 22.5f);
}

INSTANTIATE_TEST_SUITE_P(Rules, QueuedAnimation,
                         ::testing::Values(
                             // delay > 0: after the previous entry started (here before "move" ends).
                             QueueCase{"DelayAfterTheStart", "move", false, 0.0f, 0.5f, 0.5f},
                             // delay > 0 but longer than the first: it holds its end pose until then.
                             QueueCase{"DelayLongerThanTheFirst", "move", false, 0.0f, 1.5f, 1.5f},
                             // delay <= 0: when the previous one ends.
                             QueueCase{"NoDelayAfterTheEnd", "move", false, 0.25f, 0.0f, 1.0f},
                             QueueCase{"NegativeDelayAfterTheEnd", "move", false, 0.0f, -1.0f, 1.0f},
                             // looping previous: at the end of the loop in progress.
                             QueueCase{"AfterTheCurrentLoop", "move", true, 1.5f, 0.0f, 2.0f}),
                         [](const ::testing::TestParamInfo<QueueCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(AnimationState, TheLeavingAnimationLandsOnItsEndPoseAtTheHandOver) {
    auto s = fixture();
    s->setAnimation(0, "move", false);
    s->addAnimation(0, "spin", false, 0);
    s->update(0.75f);
    s->update(0.5f); // crosses the end of "move" by 0.25 s
    EXPECT_FLOAT_EQ(boneX(*s), 110);
    EXPECT_EQ(s->getCurrentAnimationName(0), "spin");
    EXPECT_FLOAT_EQ(s->getCurrent(0)->getTrackTime(), 0.25f);
}

TEST_F(AnimationState, QueuedOnAnEmptyTrackItWaitsItsDelayFromNow) {
    auto s = fixture();
    s->addAnimation(0, "move", false, 0.5f);
    run(*s, 0.25f);
    EXPECT_EQ(s->getCurrent(0), nullptr);
    EXPECT_FLOAT_EQ(boneX(*s), 10);
    run(*s, 0.5f);
    EXPECT_EQ(s->getCurrentAnimationName(0), "move");
    EXPECT_FLOAT_EQ(boneX(*s), 35);

    auto t = fixture();
    t->addAnimation(0, "move", false, 0);
    EXPECT_EQ(t->getCurrentAnimationName(0), "move");
}

TEST_F(AnimationState, QueuedEntriesPlayInTurn) {
    auto s = fixture();
    s->setAnimation(0, "spin", false);
    s->addAnimation(0, "spin", false, 0);
    s->addAnimation(0, "move", false, 0);
    std::vector<std::string> started;
    s->setEndListener([&](TrackEntry* e) { started.push_back(e->getAnimationName()); });
    run(*s, 1.0f);
    EXPECT_EQ(s->getCurrentAnimationName(0), "move");
    EXPECT_EQ(started, (std::vector<std::string>{"spin", "spin"}));
    run(*s, 1.0f);
    EXPECT_FLOAT_EQ(boneX(*s), 110);
}

TEST_F(AnimationState, LoopingWrapsAndCountsEveryLoop) {
    auto s = fixture();
    int completes = 0;
    TrackEntry* entry = s->setAnimation(0, "move", true);
    entry->setCompleteListener([&](TrackEntry*) { ++completes; });
    run(*s, 2.25f);
    EXPECT_FLOAT_EQ(boneX(*s), 35);
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(entry->getCompletedLoops(), 2);
    EXPECT_TRUE(s->isAnimationPlaying(0));
    // A big step wraps too, with one complete event for the loops it crossed.
    s->update(10.0f);
    EXPECT_FLOAT_EQ(boneX(*s), 35);
    EXPECT_EQ(entry->getCompletedLoops(), 12);
    EXPECT_EQ(completes, 3);
}

TEST_F(AnimationState, AZeroLengthLoopDoesNotHang) {
    auto s = fixture();
    s->setAnimation(0, "empty", true);
    s->addAnimation(0, "empty", true, 0);
    s->update(1);
    s->update(1);
    EXPECT_EQ(s->getCurrentAnimationName(0), "empty");
    s->setAnimation(1, "empty", false);
    s->update(0);
    EXPECT_EQ(s->getCurrent(1), nullptr);
}

TEST_F(AnimationState, TimeScaleStretchesAndFreezes) {
    auto s = fixture();
    s->setTimeScale(2);
    s->setAnimation(0, "move", false);
    run(*s, 0.25f);
    EXPECT_FLOAT_EQ(boneX(*s), 60);
    run(*s, 0.25f);
    EXPECT_EQ(s->getCurrent(0), nullptr);

    s->setTimeScale(0);
    s->setAnimation(0, "move", false);
    run(*s, 5);
    EXPECT_FLOAT_EQ(boneX(*s), 10);
    s->setTimeScale(-3); // counts as frozen, not backwards
    run(*s, 1);
    EXPECT_FLOAT_EQ(boneX(*s), 10);
    EXPECT_FLOAT_EQ(s->getTimeScale(), 0);
    s->setTimeScale(0.5f);
    run(*s, 1);
    EXPECT_FLOAT_EQ(boneX(*s), 60);
}

TEST_F(AnimationState, ClearingKeepsThePoseAndEndsTheEntries) {
    auto s = fixture();
    int ends = 0;
    s->setEndListener([&](TrackEntry*) { ++ends; });
    s->setAnimation(0, "move", false);
    s->addAnimation(0, "spin", false, 0);
    s->setAnimation(1, "tint", true);
    run(*s, 0.5f);
    s->clearTracks();
    EXPECT_EQ(ends, 3); // the current entries and the one still queued
    EXPECT_EQ(s->getCurrent(0), nullptr);
    EXPECT_EQ(s->getCurrent(1), nullptr);
    run(*s, 1.0f);
    EXPECT_FLOAT_EQ(boneX(*s), 60);

    s->setAnimation(0, "move", true);
    s->setAnimation(2, "spin", true);
    s->clearTrack(2);
    EXPECT_EQ(s->getCurrent(2), nullptr);
    EXPECT_EQ(s->getCurrentAnimationName(0), "move");
}

TEST_F(AnimationState, SettingAnAnimationReplacesTheTrackAndItsQueue) {
    auto s = fixture();
    std::vector<std::string> ended;
    s->setEndListener([&](TrackEntry* e) { ended.push_back(e->getAnimationName()); });
    s->setAnimation(0, "move", false);
    s->addAnimation(0, "spin", false, 0.25f);
    s->update(0.125f);
    s->setAnimation(0, "moveY", false);
    EXPECT_EQ(ended, (std::vector<std::string>{"move", "spin"}));
    run(*s, 1.0f);
    // A translate key sets both axes: "moveY" puts x back on the set-up value.
    SkeletonAnimation::BonePose pose;
    s->getBonePose("mover", pose);
    EXPECT_FLOAT_EQ(pose.x, 10);
    EXPECT_FLOAT_EQ(pose.y, 100);
    EXPECT_EQ(ended.size(), 3u);
}

TEST_F(AnimationState, HigherTracksWinOnTheSameProperty) {
    auto s = fixture();
    s->setAnimation(1, "hold", true);
    s->setAnimation(0, "move", true);
    run(*s, 0.5f);
    EXPECT_FLOAT_EQ(boneX(*s), 20); // "hold" at 0.5 s: 10 units along
    EXPECT_EQ(s->setAnimation(SkeletonAnimation::kMaxTracks, "move", false), nullptr);
    EXPECT_EQ(s->setAnimation(-1, "move", false), nullptr);
}

// Only tracks holding something are stepped: whichever two tracks play, the higher wins, a
// delayed entry on an empty track starts on time, an entry started by a listener plays from the
// next step, and once every track is empty a pose set by hand stays.
class TrackPair : public SkeletonTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(TrackPair, OnlyTheTracksInUseAreSteppedAndTheyKeepTheirOrder) {
    const int low = GetParam().first, high = GetParam().second;
    auto s = fixture();
    SkeletonAnimation* raw = s.get();
    s->setAnimation(low, "move", false);
    TrackEntry* held = s->addAnimation(high, "hold", false, 0.5f);
    ASSERT_NE(held, nullptr);
    held->setEndListener([raw, low](TrackEntry*) { raw->setAnimation(low, "spin", false); });

    run(*s, 0.25f);
    EXPECT_FLOAT_EQ(boneX(*s), 35); // "move" alone
    run(*s, 0.5f);
    EXPECT_FLOAT_EQ(boneX(*s), 15); // "hold" started at 0.5 s and wins
    run(*s, 1.75f);
    EXPECT_EQ(s->getCurrent(high), nullptr);
    EXPECT_FLOAT_EQ(boneX(*s), 30); // its end pose, applied as it left
    EXPECT_EQ(s->getCurrentAnimationName(low), "spin");
    SkeletonAnimation::BonePose pose;
    run(*s, 0.25f);
    ASSERT_TRUE(s->getBonePose("mover", pose));
    EXPECT_FLOAT_EQ(pose.rotation, 45);
    run(*s, 0.5f);
    EXPECT_EQ(s->getCurrent(low), nullptr);

    s->setBonesToSetupPose();
    s->setSlotColor("box", Color4B(10, 20, 30, 40));
    run(*s, 1.0f);
    EXPECT_FLOAT_EQ(boneX(*s), 10);
    EXPECT_EQ(s->getSlotColor("box"), Color4B(10, 20, 30, 40));

    // Clearing one track leaves the other playing.
    s->setAnimation(low, "move", true);
    s->setAnimation(high, "spin", true);
    s->clearTrack(high);
    run(*s, 0.5f);
    EXPECT_FLOAT_EQ(boneX(*s), 60);
}

INSTANTIATE_TEST_SUITE_P(Tracks, TrackPair,
                         ::testing::Values(std::pair{0, 1}, std::pair{0, SkeletonAnimation::kMaxTracks - 1},
                                           std::pair{6, 9},
                                           std::pair{SkeletonAnimation::kMaxTracks - 2,
                                                     SkeletonAnimation::kMaxTracks - 1}));

TEST_F(AnimationState, SteppedKeysAndAttachmentKeysSwitchAtTheirTime) {
    auto s = fixture();
    s->setAnimation(0, "step", false);
    s->setAnimation(1, "swap", false);
    s->update(0.25f);
    EXPECT_FLOAT_EQ(boneX(*s), 10);
    EXPECT_EQ(s->getAttachmentName("box"), "box"); // nothing before the first attachment key
    s->update(0.25f);
    EXPECT_FLOAT_EQ(boneX(*s), 60);
    EXPECT_EQ(s->getAttachmentName("box"), "alt");
}

TEST_F(AnimationState, ListenersMayChangeTheTracksTheyAreCalledFrom) {
    auto s = fixture();
    SkeletonAnimation* raw = s.get();
    int restarts = 0;
    s->setCompleteListener([&](TrackEntry* e) {
        if (e->getAnimationName() == "spin" && restarts < 3) {
            ++restarts;
            raw->setAnimation(0, "spin", false);
        }
    });
    s->setEndListener([&](TrackEntry* e) {
        if (e->getAnimationName() == "move") raw->clearTracks();
    });
    s->setAnimation(0, "spin", false);
    run(*s, 3);
    EXPECT_EQ(restarts, 3);
    // The end listener of the replaced entry clears the track: setAnimation reports that.
    s->setAnimation(0, "move", false);
    EXPECT_EQ(s->setAnimation(0, "spin", false), nullptr);
    EXPECT_EQ(s->getCurrent(0), nullptr);
}

TEST_F(AnimationState, MissingNamesAreCountedAndChangeNothing) {
    auto s = fixture();
    ASSERT_TRUE(s->setSkin("big"));
    s->setAnimation(0, "move", false);
    EXPECT_FALSE(s->setSkin("huge"));
    EXPECT_EQ(s->getSkinName(), "big");
    EXPECT_EQ(s->setAnimation(0, "dance", false), nullptr);
    EXPECT_EQ(s->addAnimation(0, "dance", false, 1), nullptr);
    EXPECT_EQ(s->getCurrentAnimationName(0), "move");
    EXPECT_EQ(missingAssetCount(), 3);
    EXPECT_TRUE(loggedContaining("skin: " + fixturePath() + ":huge"));
    EXPECT_TRUE(loggedContaining("animation: " + fixturePath() + ":dance"));
    EXPECT_FALSE(s->setAttachment("nowhere", "box"));
    EXPECT_EQ(s->getAnimationDuration("dance"), -1);
}

// An idle skeleton asks the engine clock for nothing, and whatever starts an animation on it
// (set, queued with a delay, or by a listener as the last one ends) brings the clock back.
TEST_F(AnimationState, AnIdleSkeletonSleepsUntilAnAnimationIsSet) {
    HeadlessBackend backend;
    auto scene = std::make_unique<Scene>();
    Scene* root = scene.get();
    Director::get().runWithScene(std::move(scene));
    SkeletonAnimation* s = root->addChild(fixture());
    backend.advance(0.25, 0.125);
    EXPECT_TRUE(s->isUpdateDormant());

    s->setAnimation(3, "move", false);
    EXPECT_FALSE(s->isUpdateDormant());
    backend.advance(0.5, 0.125);
    EXPECT_FLOAT_EQ(boneX(*s), 60);
    backend.advance(1.0, 0.125);
    EXPECT_FLOAT_EQ(boneX(*s), 110);
    EXPECT_TRUE(s->isUpdateDormant());

    s->addAnimation(9, "move", false, 0.5f);
    backend.advance(0.75, 0.125);
    EXPECT_FLOAT_EQ(boneX(*s), 35); // started 0.25 s ago
    int restarts = 0;
    s->setEndListener([&](TrackEntry* e) {
        if (e->getAnimationName() == "move" && restarts++ == 0) s->setAnimation(1, "spin", false);
    });
    backend.advance(1.0, 0.125);
    EXPECT_EQ(s->getCurrentAnimationName(1), "spin");
    EXPECT_FALSE(s->isUpdateDormant());
    backend.advance(1.0, 0.125);
    SkeletonAnimation::BonePose pose;
    ASSERT_TRUE(s->getBonePose("mover", pose));
    EXPECT_FLOAT_EQ(pose.rotation, 90);
    EXPECT_TRUE(s->isUpdateDormant());
}

TEST_F(AnimationState, TheEngineClockDrivesItAndPausingStopsIt) {
    HeadlessBackend backend;
    auto scene = std::make_unique<Scene>();
    Scene* root = scene.get();
    Director::get().runWithScene(std::move(scene));
    SkeletonAnimation* s = root->addChild(fixture());
    s->setAnimation(0, "move", false);
    backend.advance(0.5, 0.125);
    EXPECT_FLOAT_EQ(boneX(*s), 60);
    s->pause();
    backend.advance(0.5, 0.125);
    EXPECT_FLOAT_EQ(boneX(*s), 60);
    s->resume();
    backend.advance(1.0, 0.125);
    EXPECT_FLOAT_EQ(boneX(*s), 110);

    // A listener may remove its own node; it goes at the end of the frame.
    s->setAnimation(0, "spin", false)->setCompleteListener([s](TrackEntry*) { s->removeFromParent(); });
    backend.advance(1.0, 0.125);
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

} // namespace
} // namespace skeleton_test
