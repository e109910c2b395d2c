// Whole games by the rules alone, and the shared chooser's view of every tile kind.

#include <gtest/gtest.h>

#include "RowText.h"
#include "rules/Chooser.h"
#include "rules/RulesPlayer.h"

using namespace rules;
using rules_test::boardOf;

// Checks the rules without any scene: first which row chooseDirection picks for the centre tile,
// then whole moves and games through RulesPlayer. The chooser reads only a board state, with the
// tile to place in queue[0], so its tests set up rows, locks and last direction by hand.
// RulesPlayer owns a state, changes it on swipe and moves time on with wait; the long test joins
// the two by feeding each choice back as the next swipe until the game is over.
TEST(Chooser, SeesWhatEachTileKindDoesToARow) {
    struct {
        const char* name;
        const char* centre;
        const char* up;
        const char* right;
        const char* down;
        const char* left;
        int expected;
    } cases[] = {
        {"completes eleven", "5", "3 1", "6", "1", "2", Right},
        {"a mimic completes by copying", "M", "1 1", "5 3", "9", "2", Right},
        {"a star goes where it clears most", "*", "1", "1 2 3 1", "-3", "2", Right},
        {"a stuck tile avoids a row near eleven", "S", "5 5", "1", "9 1", "-1", Left},
        {"never locks a row out", "1", "1 1 1 1 1 1", "5 5 5", "5 5 4", "5 5 5 5", Down},
    };
    // The mimic copies the last tile of "5 3", giving 5 + 3 + 3 = 11. In the last row of the table
    // a 1 going up would be the seventh tile with a total of only 7, which locks the row; of the
    // others, down is nearest to eleven at 15, against 16 and 21.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoardState state = boardOf(0, c.up, c.right, c.down, c.left);
        state.queue[0] = rules_test::tileOf(c.centre);
        EXPECT_EQ(chooseDirection(state), c.expected);
    }
}

TEST(Chooser, AvoidsABounceAndLockedRows) {
    BoardState state = boardOf(3, "5", "", "", "");
    state.queue[0] = Tile::ofNumber(6);
    // 5 + 6 makes eleven, so up would be the best row if the last move had not gone there too.
    state.lastDirection = Up; // up would bounce in a rebound game
    EXPECT_NE(chooseDirection(state), Up);
    state.locked = {false, true, true, true};
    EXPECT_EQ(chooseDirection(state), Up); // the only open row never bounces
}

// The starting 4 joins "3 4" to make eleven, and three tiles score 100 + 200 + 300 = 600. The next
// tile, 1, then moves to the centre.
TEST(RulesPlayer, ASwipeRunsTheWholeMove) {
    engine::Random random(1);
    GameSetup setup;
    setup.goalType = 0;
    setup.goalValue = 100000;
    setup.levelIndex = 0; // starts on 4, 1, -2
    RulesPlayer player(setup, random);
    player.state().row(Up) = rules_test::rowOf("3 4");
    const MoveReport report = player.swipe(Up);
    EXPECT_EQ(report.kind, MoveReport::Kind::Placed);
    EXPECT_EQ(report.outcome, RowOutcome::Clear);
    EXPECT_EQ(report.points, 600);
    EXPECT_EQ(rules_test::textOf(player.state().row(Up)), "");
    EXPECT_EQ(player.state().score.goalProgress, 600);
    EXPECT_EQ(player.state().queue[0], Tile::ofNumber(1));
    // slide, queue, clear delay, then the clear's own tail
    EXPECT_NEAR(report.seconds, 0.175 + 0.1 + 0.3333 + 1.1, 1e-9);
}

TEST(RulesPlayer, GamesOfEveryGoalTypeEndAndReplayFromTheirSeed) {
    for (int goalType = 0; goalType < 21; ++goalType) {
        SCOPED_TRACE(goalType);
        auto play = [goalType](uint32_t seed) {
            engine::Random random(seed);
            GameSetup setup;
            setup.goalType = goalType;
            setup.goalValue = 5000;
            setup.levelIndex = 40;
            setup.goalTime = 60.0f;
            RulesPlayer player(setup, random);
            int moves = 0;
            // The cap turns an endless game into a failure instead of a hang. It leaves ample room
            // for timed goals: 2000 waits of 0.2 seconds are 400 seconds, against a goal time of
            // 60.
            while (!player.over() && moves < 2000) {
                player.swipe(chooseDirection(player.state()));
                player.wait(0.2);
                ++moves;
            }
            return std::make_pair(player.state().score.goalProgress, moves);
        };
        const auto first = play(100 + static_cast<uint32_t>(goalType));
        EXPECT_LT(first.second, 2000) << "the game never ended";
        // A second game with the same seed must match in both progress and number of moves, so any
        // draw from outside the passed random source would show here.
        EXPECT_EQ(play(100 + static_cast<uint32_t>(goalType)), first);
    }
}

TEST(RulesPlayer, NothingMovesOnceTheGameIsOver) {
    engine::Random random(1);
    GameSetup setup;
    setup.goalType = 5;
    setup.levelIndex = 40;
    RulesPlayer player(setup, random);
    // Goal type 5 can end by waiting alone, without a single move.
    player.wait(5.0);
    ASSERT_TRUE(player.over());
    // A copy, so that a change made by the ignored swipe would show in the comparison.
    const BoardState before = player.state();
    EXPECT_EQ(player.swipe(Up).kind, MoveReport::Kind::Ignored);
    EXPECT_EQ(player.state().queue, before.queue);
}
