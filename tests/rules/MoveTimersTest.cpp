// The panic countdown and the per-move timer advanced by elapsed time, without a clock.

#include <gtest/gtest.h>

#include "RowText.h"
#include "rules/MoveTimers.h"
#include "rules/RulesPlayer.h"

using namespace rules;

namespace {

// Checks the timed rules by feeding them elapsed time directly, so no test waits on a real clock.
// The first tests call the panic functions on a bare board; the later ones let a RulesPlayer with
// a seeded random source wait and swipe, so timers, queue and game end are exercised together. The
// default goal of 100000 stays out of reach unless a case sets the progress itself.
GameSetup setupOf(int goalType, float goalTime = 30.0f, int goalValue = 100000) {
    GameSetup setup;
    setup.goalType = goalType;
    setup.goalValue = goalValue;
    setup.levelIndex = 40;
    setup.goalTime = goalTime;
    return setup;
}

} // namespace

TEST(MoveTimers, PanicTickLandsOnZeroAndLosesOnlyBelowTheGoal) {
    struct {
        const char* name;
        int goalType;
        int progress;
        PanicTick last;
    } cases[] = {
        {"panic, goal missed", 8, 0, PanicTick::Expired},
        {"panic, goal met", 8, 100000, PanicTick::Ticked},
        {"not a panic game", 0, 0, PanicTick::Ticked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoardState state = makeBoard(setupOf(c.goalType, 1.0f));
        state.score.goalProgress = c.progress;
        // One second takes ten ticks, so each tick is a tenth: nine must pass as Ticked and the
        // tenth decides the case.
        for (int i = 0; i < 9; ++i)
            ASSERT_EQ(tickPanic(state), PanicTick::Ticked);
        EXPECT_EQ(tickPanic(state), c.last);
        // The comparison is exact, though repeated float subtraction of 0.1 need not end at zero,
        // so the last tick has to land on it.
        EXPECT_EQ(state.timeLeft, 0.0f);
    }
}

TEST(MoveTimers, PanicStopsWhenEveryRowIsLocked) {
    BoardState state = makeBoard(setupOf(8, 10.0f));
    state.locked = {true, true, true, true};
    EXPECT_EQ(tickPanic(state), PanicTick::Stopped);
    // A stopped tick must leave the remaining time untouched.
    EXPECT_EQ(state.timeLeft, 10.0f);
}

TEST(MoveTimers, CountdownSoundStartsThreeSecondsBeforeTheEnd) {
    EXPECT_DOUBLE_EQ(countdownSoundAfter(makeBoard(setupOf(8, 10.0f))), 7.0);
    // With less than three seconds on the clock the delay is held at zero instead of going
    // negative.
    EXPECT_DOUBLE_EQ(countdownSoundAfter(makeBoard(setupOf(8, 2.0f))), 0.0);
}

TEST(MoveTimers, IdlePlayerLosesOrIsPlacedForByTheTimers) {
    struct {
        const char* name;
        int goalType;
        float goalTime;
        // The two waits bracket the moment a timer fires: the fuse has to run out between 3.05 and
        // 3.15 seconds, whatever goalTime says.
        double waitBefore; // still playing after this
        double waitAfter;  // then over (or placed for) after this
        bool placesForThePlayer;
    } cases[] = {
        {"panic countdown", 8, 10.0f, 9.85, 0.1, false},
        {"detonator fuse", 5, 30.0f, 3.05, 0.1, false},
        {"selector places instead", 4, 30.0f, 3.05, 0.1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Random random(2);
        RulesPlayer player(setupOf(c.goalType, c.goalTime), random);
        // Taken before waiting, because a placement made by the timer moves this second tile to
        // the front of the queue.
        const Tile next = player.state().queue[1];
        player.wait(c.waitBefore);
        EXPECT_FALSE(player.over());
        player.wait(c.waitAfter);
        if (c.placesForThePlayer) {
            EXPECT_FALSE(player.over());
            EXPECT_EQ(player.state().queue[0], next); // the queue moved on
        } else {
            EXPECT_TRUE(player.over());
            EXPECT_FALSE(player.won());
        }
    }
}

TEST(MoveTimers, ABounceKeepsTheFuseBurning) {
    engine::Random random(2);
    RulesPlayer player(setupOf(17), random); // rebound detonator
    player.wait(1.0);
    const int first = Up;
    ASSERT_EQ(player.swipe(first).kind, MoveReport::Kind::Placed);
    player.wait(2.0);
    EXPECT_EQ(player.swipe(first).kind, MoveReport::Kind::Bounced);
    // By now 3.2 seconds have passed since the tile landed but only 1.2 since the bounce, so the
    // game is over only if the bounce did not restart the fuse.
    player.wait(1.2);
    EXPECT_TRUE(player.over());
}
