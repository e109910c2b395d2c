// A move step by step: what a swipe starts, which steps follow in which order and after which
// delays, and how the board ends up; the same steps the play scene waits for and shows.

#include <gtest/gtest.h>

#include <string>

#include "RowText.h"
#include "rules/Move.h"
#include "rules/RulesPlayer.h"
#include "rules/Timings.h"

using namespace rules;
using rules_test::boardOf;
using rules_test::textOf;
using rules_test::tileOf;

namespace {

// What one swipe came to: how the rules took it, the names of the steps that ran and the game time
// until the last of them, so a table case can compare all three at once.
struct Played {
    MoveStart::Kind kind = MoveStart::Kind::Ignored;
    std::string steps;
    // Sum of the delays before each step that ran; stays 0 when the swipe started no move.
    double seconds = 0.0;
};

// Runs a swipe's move to its end, each step when the last one's delay says.
Played playSwipe(BoardState& state, int direction, engine::Random& random, bool allowed = true) {
    // A swipe that is refused, bounced or locks the row out leaves the board settled, so the loop
    // below never runs and the steps stay empty.
    Played played;
    const MoveStart start = beginSwipe(state, direction, allowed);
    played.kind = start.kind;
    double wait = start.nextAfter;
    while (!state.settled()) {
        // The wait is added before the step it leads to, starting with the one beginSwipe gave.
        // The delay returned by the final step is therefore not counted.
        played.seconds += wait;
        const StepOutcome step = runMoveStep(state, random);
        played.steps += std::string(played.steps.empty() ? "" : " ") + stepName(step.step);
        wait = step.nextAfter;
    }
    return played;
}

// Time from the swipe to the finish of a move that clears nothing and waits for nothing. The
// longer cases add their own delays to it.
constexpr double kLanded = timing::kSlide + timing::kQueueMove;

} // namespace

TEST(Move, ASwipeRunsItsStepsInOrderWithTheirDelays) {
    using Kind = MoveStart::Kind;
    // Each case sets up the board with the fields up to lastDirection and states the expected
    // outcome with the rest.
    struct {
        const char* name;
        int goalType;
        const char* centre;
        const char* up;
        bool upLockedBefore;
        // With 3, Up is the only open row left. Locking it then ends the game, which is the one
        // difference between the paired lockout cases.
        int lockedOthers; // right, down, left locked in turn
        // -1 matches no direction, so only the rebound case, which sets Up and then swipes Up,
        // sees a repeat.
        int lastDirection;
        Kind kind;
        const char* steps;
        double seconds;
        const char* rowAfter;
        bool upLocked;
        bool ended;
    } cases[] = {
        {"an open row takes the tile", 0, "2", "1", false, 0, -1, Kind::Slides,
         "advance land evaluate finish", kLanded, "1 2", false, false},
        {"eleven clears", 0, "5", "3 3", false, 0, -1, Kind::Slides, "advance land evaluate clear finish",
         kLanded + timing::kClearDelay + timing::kEmptyDelay + timing::kControlTail, "", false, false},
        // The landed star is one already: two slots turn.
        {"a star turns the row, then clears", 0, "*", "1 2", false, 0, -1, Kind::Slides,
         "advance land evaluate stars clear finish",
         kLanded + timing::kClearDelay + 2 * timing::kStarStep + timing::kStarTail + timing::kEmptyDelay +
             3 * timing::kPerfectStep + timing::kControlTail,
         "", false, false},
        {"a mimic waits for its copy", 0, "M", "4", false, 0, -1, Kind::Slides,
         "advance land evaluate finish", kLanded + timing::kMimicWait, "4 4", false, false},
        {"a full row without eleven locks out", 0, "1", "1 1 1 1 1 1", false, 0, -1, Kind::Slides,
         "advance land evaluate finish", kLanded, "1 1 1 1 1 1 1", true, false},
        {"the last open row locking out ends the game", 0, "1", "1 1 1 1 1 1", false, 3, -1, Kind::Slides,
         "advance land evaluate finish", kLanded, "1 1 1 1 1 1 1", true, true},
        {"a locked row refuses", 0, "1", "1 1 1 1 1 1 1", true, 0, -1, Kind::Refused, "", 0.0,
         "1 1 1 1 1 1 1", true, false},
        {"an open row of seven stuck tiles locks out", 0, "1", "S S S S S S S", false, 0, -1, Kind::LockedOut,
         "", 0.0, "S S S S S S S", true, false},
        {"and ends the game when it was the last open row", 0, "1", "S S S S S S S", false, 3, -1,
         Kind::LockedOut, "", 0.0, "S S S S S S S", true, true},
        {"a rebound game bounces a repeated direction", 3, "2", "1", false, 0, Up, Kind::Bounced, "", 0.0,
         "1", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new generator with the same seed for each case keeps a case's result independent of
        // those before it.
        engine::Random random(7);
        BoardState state = boardOf(c.goalType, c.up);
        // The swipe plays the front tile, which lands at the end of the row: "2" played onto "1"
        // gives "1 2".
        state.queue = {tileOf(c.centre), Tile::ofNumber(1), Tile::ofNumber(2)};
        state.lastDirection = c.lastDirection;
        // Locks are set directly, so a case can also start with a full row that is still open, as
        // the seven stuck tiles do.
        state.locked[Up] = c.upLockedBefore;
        for (int d = Right; d < Right + c.lockedOthers; ++d)
            state.locked[static_cast<size_t>(d)] = true;
        const Played played = playSwipe(state, Up, random);
        EXPECT_EQ(played.kind, c.kind);
        EXPECT_EQ(played.steps, c.steps);
        // The delays are added up in a different order here than in the table, so the doubles may
        // differ in their last bits.
        EXPECT_NEAR(played.seconds, c.seconds, 1e-9);
        EXPECT_EQ(textOf(state.row(Up)), c.rowAfter);
        EXPECT_EQ(state.isLocked(Up), c.upLocked);
        EXPECT_EQ(state.ended, c.ended);
        EXPECT_FALSE(state.won);
        EXPECT_TRUE(state.settled());
    }
}

// Six ones and the landed five make 11 with seven tiles, a full row's worth, so an unlock step
// comes between clear and finish.
TEST(Move, AClearThatAccountsForAWholeRowReopensALockedRowBeforeControlComesBack) {
    engine::Random random(3);
    BoardState state = boardOf(0, "1 1 1 1 1 1", "5 5 5 5 5 5 5");
    state.locked[Right] = true;
    state.queue = {Tile::ofNumber(5), Tile::ofNumber(1), Tile::ofNumber(2)};
    const Played played = playSwipe(state, Up, random);
    EXPECT_EQ(played.steps, "advance land evaluate clear unlock finish");
    EXPECT_FALSE(state.isLocked(Right));
    // The reopened row does not keep its seven fives; a single S is left in it.
    EXPECT_EQ(textOf(state.row(Right)), "S");
}

TEST(Move, NoSecondMoveStartsWhileOneIsUnderWayOrAfterTheEnd) {
    engine::Random random(3);
    BoardState state = boardOf(0, "1");
    state.queue = {Tile::ofNumber(2), Tile::ofNumber(1), Tile::ofNumber(2)};
    ASSERT_EQ(beginSwipe(state, Up).kind, MoveStart::Kind::Slides);
    // The whole board is compared, not just the returned kind, so an ignored swipe may not alter
    // the move under way.
    const BoardState during = state;
    EXPECT_EQ(beginSwipe(state, Right).kind, MoveStart::Kind::Ignored);
    EXPECT_EQ(state, during);
    while (!state.settled())
        runMoveStep(state, random);
    // Stepping a settled board is allowed and reports None.
    EXPECT_EQ(runMoveStep(state, random).step, MoveStep::None);
    // The board is settled again here, so it is the ended game alone that makes the next swipe
    // ignored.
    endGame(state, false);
    EXPECT_EQ(beginSwipe(state, Right).kind, MoveStart::Kind::Ignored);
    // A tutorial-filtered swipe still counts as the last direction.
    BoardState tutorial = boardOf(0, "");
    EXPECT_EQ(beginSwipe(tutorial, Left, false).kind, MoveStart::Kind::Filtered);
    EXPECT_EQ(tutorial.lastDirection, Left);
    EXPECT_TRUE(tutorial.settled());
}

TEST(Move, ACountdownThatRunsOutBeforeTheClearLosesTheGameAndTheRowStays) {
    engine::Random random(5);
    GameSetup setup;
    setup.goalType = 8; // panic
    // Out of reach, so the game cannot be won before the countdown decides it.
    setup.goalValue = 100000;
    setup.levelIndex = 40;
    setup.goalTime = 1.0f;
    RulesPlayer player(setup, random);
    // Uses up half of the one-second countdown, so the rest runs out during the move.
    player.wait(0.5);
    // Row and front tile add up to 3 + 3 + 5 = 11, which would clear if the time lasted.
    player.state().row(Up) = rules_test::rowOf("3 3");
    player.state().queue[0] = Tile::ofNumber(5);
    player.swipe(Up);
    EXPECT_TRUE(player.over());
    EXPECT_FALSE(player.won());
    // The five has landed but the row was not cleared, which places the loss between those two
    // steps.
    EXPECT_EQ(textOf(player.state().row(Up)), "3 3 5");
    EXPECT_EQ(player.state().score.goalProgress, 0);
}

TEST(Move, AnUnlockedRowOfStuckTilesCannotKeepAGameGoingForEver) {
    // Every other row locked, the only open row full of stuck tiles: before the rules settled
    // the full open row, every swipe was refused and the game never ended.
    for (int first = Up; first <= Left; ++first) {
        SCOPED_TRACE(first);
        engine::Random random(11);
        GameSetup setup;
        setup.goalType = 0;
        setup.goalValue = 100000;
        setup.levelIndex = 40;
        RulesPlayer player(setup, random);
        BoardState& state = player.state();
        for (int d = Up; d <= Left; ++d) {
            state.row(d) = rules_test::rowOf(d == Up ? "S S S S S S S" : "1 1 1 1 1 1 1");
            // Up stays open although it is full, the one row a swipe can still act on.
            state.locked[static_cast<size_t>(d)] = d != Up;
        }
        // The cap turns a game that never ends into a failed expectation instead of a hanging
        // test.
        int swipes = 0;
        // Directions are tried in turn from first, so Up comes by the fourth swipe at the latest:
        // starting at Right gives Right, Down, Left, Up.
        while (!player.over() && swipes < 100)
            player.swipe((first + swipes++) % 4);
        EXPECT_TRUE(player.over());
        EXPECT_FALSE(player.won());
        EXPECT_TRUE(state.allRowsLocked());
    }
}
