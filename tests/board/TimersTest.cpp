// Mode timers: the panic countdown and its sound, the detonator and selector fuses, what starts,
// stops, pauses and restarts them, and what their expiry does.

#include "BoardFixture.h"
#include "board/Hud.h"
#include "board/InstructionPanel.h"
#include "board/TimerDisplay.h"
#include "engine/audio/HeadlessAudio.h"
#include "rules/BoardState.h"

namespace {

using Call = engine::HeadlessAudioBackend::Call;

constexpr const char* kCountdownSound = "panicCountdown3Seconds.mp3";

class TimersTest : public BoardFixture {
protected:
    /// The board live and play started as the pre-game panel's START leaves it; the time.
    double startPlay() {
        scene->startPlayAtOnce();
        scene->pressedStartPhase2();
        return now();
    }
    /// A tap on the settings button; waits for its press effect to open or close the panel.
    void tapSettings() {
        const engine::Rect box = scene->probe().hud.settingsButton->getBoundingBox();
        tap(engine::Vec2(box.getMidX(), box.getMidY()));
    }
    void advanceTo(double time) {
        if (time > now()) advance(time - now(), kFine);
    }
    /// Steps finely until the game ends (at most `limit` seconds); the time it did.
    double timeGameEnds(double limit) {
        const double end = now() + limit;
        while (!scene->gameEnded() && now() < end)
            advance(kFine, kFine);
        return now();
    }
    bool fuseRunning() const {
        return scene->probe().timers.node->getActionByTag(TimerDisplay::kMoveTimerTag) != nullptr;
    }
    int occupiedEverywhere() const {
        return BoardView::occupiedCount(scene->probe().view.rowUp) +
               BoardView::occupiedCount(scene->probe().view.rowRight) +
               BoardView::occupiedCount(scene->probe().view.rowDown) +
               BoardView::occupiedCount(scene->probe().view.rowLeft);
    }
    /// Calls of one kind for one sound id in the audio record.
    int audioCalls(Call call, int id) const {
        int n = 0;
        for (const auto& record : audio()->getRecord())
            n += record.call == call && record.id == id ? 1 : 0;
        return n;
    }
};

TEST_F(TimersTest, PanicCountdownPlaysItsSoundThreeSecondsBeforeTheEndAndLosesAtZero) {
    startGame({8, 20, 100000, 10});
    EXPECT_FALSE(scene->probe().timers.label->isVisible());
    const double start = startPlay();
    // The first tick runs at once.
    EXPECT_TRUE(scene->probe().timers.label->isVisible());
    EXPECT_EQ(scene->probe().timers.label->getString(), "9.9");
    ASSERT_NE(scene->probe().timers.panicStopwatch, nullptr);
    EXPECT_EQ(scene->probe().timers.panicStopwatch->getCurrentAnimationName(0), "idle");

    advanceTo(start + 5.05);
    EXPECT_EQ(scene->probe().timers.label->getString(), "4.9");
    EXPECT_EQ(scene->probe().timers.panicSfxId, -1);
    const double lost = timeGameEnds(10.0);
    const std::vector<double> sound = soundTimes(kCountdownSound);
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_NEAR(sound.front() - start, 7.0, 0.002);
    EXPECT_NEAR(lost - start, 9.9, 0.003);
    EXPECT_EQ(scene->board.timeLeft, 0.0f);
    EXPECT_EQ(scene->probe().timers.label->getString(), "0.0");
    EXPECT_FALSE(scene->probe().gameWon);
    EXPECT_FALSE(scene->probe().timers.label->isVisible());
    EXPECT_EQ(scene->probe().timers.node->getActionByTag(TimerDisplay::kPanicTickTag), nullptr);
    // A lost game lets the countdown sound run out.
    EXPECT_EQ(audioCalls(Call::Stop, scene->probe().timers.panicSfxId), 0);
    EXPECT_EQ(missingAssets(), 0);
}

TEST_F(TimersTest, ReachingTheGoalStopsTheCountdownAndCutsItsSound) {
    startGame({8, 20, 600, 10});
    const double start = startPlay();
    advanceTo(start + 7.5);
    const int soundId = scene->probe().timers.panicSfxId;
    ASSERT_NE(soundId, -1);
    scene->presetRow(PlayScene::Up, {5, 3});
    scene->presetCentreTile(PlayScene::PresetTile::Number, 3);
    swipe(PlayScene::Up);
    // The clear (0.275 + 0.3333 s after the swipe) reaches 600.
    advance(0.275 + 0.3333 + 0.01, kFine);
    ASSERT_EQ(scene->board.score.goalProgress, 600);
    const float frozen = scene->board.timeLeft;
    EXPECT_GT(frozen, 0.0f);
    EXPECT_FALSE(scene->probe().timers.label->isVisible());
    EXPECT_EQ(scene->probe().timers.panicSfxId, -1);
    EXPECT_EQ(audioCalls(Call::Stop, soundId), 1);
    settle();
    EXPECT_TRUE(scene->gameEnded());
    EXPECT_TRUE(scene->probe().gameWon);
    advanceTo(start + 12.0);
    EXPECT_EQ(scene->board.timeLeft, frozen);
}

TEST_F(TimersTest, CountdownStopsWhenEveryRowIsLocked) {
    startGame({8, 20, 100000, 10});
    const double start = startPlay();
    advanceTo(start + 1.0);
    for (int direction = PlayScene::Up; direction <= PlayScene::Left; ++direction)
        scene->setDirectionLocked(direction, true);
    const float frozen = scene->board.timeLeft;
    advanceTo(start + 2.0);
    EXPECT_EQ(scene->board.timeLeft, frozen);
    EXPECT_EQ(scene->probe().timers.node->getActionByTag(TimerDisplay::kPanicTickTag), nullptr);
    EXPECT_FALSE(scene->probe().timers.label->isVisible());
    // The lock-out that locked the last row ends the game, not the countdown.
    EXPECT_FALSE(scene->gameEnded());
}

TEST_F(TimersTest, DetonatorGameIsLostWhenTheFuseBurnsDown) {
    struct Case {
        const char* name;
        int goalType;
        const char* skeleton;
    };
    const Case cases[] = {
        {"detonator", 5, "detonatorTimer.skel"},
        // Panic and detonator at once: the fuse goes first.
        {"panic detonator", 13, "detonatorTimer.skel"},
        {"rebound detonator", 17, "detonatorTimer.skel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startGame({c.goalType, 20, 100000, 30});
        ASSERT_NE(scene->probe().timers.modeTimer, nullptr);
        EXPECT_EQ(scene->probe().timers.modeTimer->getSkeletonFile(), c.skeleton);
        EXPECT_FALSE(scene->probe().timers.modeTimer->isVisible());
        // The three-second animation is stretched to the fuse's 3.1 s.
        EXPECT_FLOAT_EQ(scene->probe().timers.modeTimer->getTimeScale(), 3.0f / 3.1f);

        const double start = startPlay();
        EXPECT_TRUE(scene->probe().timers.modeTimer->isVisible());
        EXPECT_EQ(scene->probe().timers.modeTimer->getCurrentAnimationName(0), "timer");
        EXPECT_NEAR(timeGameEnds(5.0) - start, 3.1, 0.002);
        EXPECT_FALSE(scene->probe().gameWon);
        EXPECT_FALSE(scene->probe().timers.modeTimer->isVisible());
        // After the end nothing starts the fuse again.
        scene->startMoveTimer();
        EXPECT_FALSE(fuseRunning());
        EXPECT_EQ(missingAssets(), 0);
    }
}

TEST_F(TimersTest, PlacementStopsTheFuseAndTheEndOfTheMoveRestartsIt) {
    startGame({5, 20, 100000});
    const double start = startPlay();
    advanceTo(start + 2.0);
    scene->presetCentreTile(PlayScene::PresetTile::Number, 1);
    swipe(PlayScene::Up);
    EXPECT_FALSE(fuseRunning());
    EXPECT_FALSE(scene->probe().timers.modeTimer->isVisible());
    advance(0.275 + 0.002, kFine);
    ASSERT_TRUE(scene->inputEnabled);
    EXPECT_TRUE(fuseRunning());
    EXPECT_TRUE(scene->probe().timers.modeTimer->isVisible());
    // A fresh 3.1 s from the end of the move, not from the start of play.
    EXPECT_NEAR(timeGameEnds(5.0) - start, 2.0 + 0.275 + 3.1, 0.004);
}

TEST_F(TimersTest, BounceAndLockedRowLeaveTheFuseBurning) {
    struct Case {
        const char* name;
        int goalType;
        int lockedRow; // -1: none
        int secondSwipe;
    };
    const Case cases[] = {
        {"bounce", 17, -1, PlayScene::Up},
        {"locked row", 5, PlayScene::Right, PlayScene::Right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startGame({c.goalType, 20, 100000});
        if (c.lockedRow >= 0) presetLockedRow(c.lockedRow, {1, 1, 1, 1, 1, 1, 1});
        const double start = startPlay();
        advanceTo(start + 0.5);
        scene->presetCentreTile(PlayScene::PresetTile::Number, 1);
        swipe(PlayScene::Up);
        const double fuseStart = start + 0.5 + 0.275;
        advanceTo(fuseStart + 0.002);
        ASSERT_TRUE(fuseRunning());
        advanceTo(start + 2.0);
        const int occupied = occupiedEverywhere();
        swipe(c.secondSwipe);
        EXPECT_EQ(occupiedEverywhere(), occupied);
        EXPECT_NEAR(timeGameEnds(5.0) - fuseStart, 3.1, 0.004);
    }
}

TEST_F(TimersTest, SelectorPlacesTheTileInARandomOpenRowEachTimeItRunsOut) {
    startGame({4, 20, 100000});
    EXPECT_EQ(scene->probe().timers.modeTimer->getSkeletonFile(), "selectorTimer.skel");
    presetLockedRow(PlayScene::Up, {1, 1, 1, 1, 1, 1, 1});
    presetLockedRow(PlayScene::Down, {1, 1, 1, 1, 1, 1, 1});
    // Ones cannot make 11 in two placements, so every move ends in 0.275 s.
    scene->presetCentreTile(PlayScene::PresetTile::Number, 1);
    scene->presetQueueTile(1, rules::Tile::ofNumber(1));
    scene->presetQueueTile(2, rules::Tile::ofNumber(1));
    auto openTiles = [this] {
        return BoardView::occupiedCount(scene->probe().view.rowRight) +
               BoardView::occupiedCount(scene->probe().view.rowLeft);
    };
    const double start = startPlay();
    advanceTo(start + 3.1 - 0.002);
    EXPECT_TRUE(scene->inputEnabled);
    EXPECT_EQ(openTiles(), 0);
    advance(0.004, kFine);
    // The placement runs as a swipe would, without taking a direction.
    EXPECT_FALSE(scene->inputEnabled);
    EXPECT_FALSE(fuseRunning());
    EXPECT_EQ(scene->board.lastDirection, -1);
    advanceTo(start + 3.1 + 0.275 + 0.004);
    EXPECT_EQ(openTiles(), 1);
    EXPECT_TRUE(fuseRunning());
    // The next one: 3.1 s after that move ended.
    advanceTo(start + 2 * 3.1 + 0.275 - 0.004);
    EXPECT_TRUE(scene->inputEnabled);
    advanceTo(start + 2 * 3.1 + 0.275 + 0.004);
    EXPECT_FALSE(scene->inputEnabled);
    settle();
    EXPECT_EQ(openTiles(), 2);
    EXPECT_FALSE(scene->gameEnded());
}

TEST_F(TimersTest, SelectorPlacementTakesOverTheTouchInProgress) {
    startGame({4, 20, 100000});
    scene->presetCentreTile(PlayScene::PresetTile::Number, 1);
    scene->presetQueueTile(1, rules::Tile::ofNumber(1));
    const double start = startPlay();
    advanceTo(start + 1.0);
    touchBegan(swipeStart());
    GameTile* const following = scene->probe().view.nextTile;
    advanceTo(start + 3.2);
    ASSERT_EQ(scene->inputEnabled, false);
    // The finger that was already down swipes now: it must not place a second tile.
    touchMoved(swipeStart() + offsetFor(PlayScene::Up, 400.0f));
    touchEnded(swipeStart());
    settle();
    EXPECT_EQ(occupiedEverywhere(), 1);
    // The queue moved on once.
    EXPECT_EQ(scene->probe().view.centreTile, following);
}

TEST_F(TimersTest, PausePanelHoldsTheTimersAndTheCountdownSound) {
    struct Case {
        const char* name;
        int goalType;
        double pauseAt;
        double lostAt; // without the pause
    };
    const Case cases[] = {
        // Paused while the countdown sound plays (it started at 7 s).
        {"panic", 8, 8.0, 9.9},
        {"detonator", 5, 1.0, 3.1},
        {"panic detonator", 13, 1.0, 3.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startGame({c.goalType, 20, 100000, 10});
        const double start = startPlay();
        advanceTo(start + c.pauseAt);
        const int soundId = scene->probe().timers.panicSfxId;
        const float left = scene->board.timeLeft;
        const double pausedAt = now();
        tapSettings();
        // The clocks stop with the tap, before the button's press effect opens the panel.
        EXPECT_TRUE(scene->probe().timers.node->isPaused());
        EXPECT_FALSE(scene->probe().timers.node->isVisible());
        EXPECT_EQ(audioCalls(Call::Pause, soundId), soundId != -1 ? 1 : 0);
        advance(0.5);
        ASSERT_TRUE(scene->probe().panel.pausePanel->isVisible());
        EXPECT_EQ(scene->probe().timers.modeTimer && scene->probe().timers.modeTimer->isPaused(),
                  scene->isTimedMoveType());
        advance(5.0);
        EXPECT_EQ(scene->board.timeLeft, left);
        EXPECT_FALSE(scene->gameEnded());

        const double closedAt = now();
        tapSettings();
        advance(0.3, kFine);
        ASSERT_FALSE(scene->probe().panel.pausePanel->isVisible());
        EXPECT_TRUE(scene->probe().timers.node->isVisible());
        EXPECT_FALSE(scene->probe().timers.node->isPaused());
        EXPECT_EQ(audioCalls(Call::Resume, soundId), soundId != -1 ? 1 : 0);
        // The panel closes when the press effect ends: 0.2333 s after the tap.
        const double held = closedAt + 0.2333 - pausedAt;
        EXPECT_NEAR(timeGameEnds(5.0) - start, c.lostAt + held, 0.02);
    }
}

} // namespace

TEST_F(TimersTest, TheBoardHoldsTheTimersAsTheyStandAtEveryFrameAndAPanelFreezesThem) {
    // The fuse of a detonator game and the countdown's tenth of a panic game.
    startGame({5, 20, 100000});
    const double fuseStart = startPlay();
    advanceTo(fuseStart + 1.0);
    EXPECT_TRUE(scene->board.timers.moveTimerRunning);
    EXPECT_NEAR(scene->board.timers.moveTimerLeft, 3.1 - (now() - fuseStart), 2 * kFine);
    tapSettings();
    const double paused = scene->board.timers.moveTimerLeft;
    EXPECT_GT(paused, 0.0);
    advance(2.0, kFine);
    EXPECT_EQ(scene->board.timers.moveTimerLeft, paused);

    startGame({8, 20, 100000, 10});
    const double panicStart = startPlay();
    advanceTo(panicStart + 0.25);
    EXPECT_TRUE(scene->board.timers.panicRunning);
    EXPECT_NEAR(scene->board.timers.sinceTick, 0.05, 2 * kFine);
    EXPECT_FLOAT_EQ(scene->board.timeLeft, 9.7f);
}
