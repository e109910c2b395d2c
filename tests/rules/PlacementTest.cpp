// A placement and its row's evaluation, as tables of boards and outcomes.

#include <gtest/gtest.h>

#include "RowText.h"
#include "rules/Placement.h"
#include "rules/RowClear.h"
#include "rules/Timings.h"

using namespace rules;
using rules_test::boardOf;
using rules_test::textOf;
using rules_test::tileOf;

namespace {

// Drives the placement rules on small boards written as text, where rows list their tiles from
// slot 0. A usual case puts a tile in state.placed, finds a slot with firstFreeSlot, lands it with
// placeTile and then calls evaluateRow, which judges the row as the mimics left it. The later
// tests cover what surrounds that path: swipes into full rows, star conversion, rebounds and the
// end of a move. Each case builds a fresh board, since these calls change the state they are
// given.
struct PlaceCase {
    const char* name;
    const char* row;     // the up row before
    const char* placed;  // the slid tile
    const char* after;   // the row after the landing and its mimics
    RowOutcome outcome;
    int sum;
    int copies;          // mimics that took a value
};

// Outcome and sum are those after mimics have copied: "M" followed by 4 becomes "4 4", giving sum
// 8 and one copy. Only a sum of exactly eleven clears, so 13 stays open. A seventh tile locks the
// row out unless it makes eleven: six ones and a 4 give 10 and lock, while 3 2 1 1 1 1 2 gives 11
// and clears. Stuck tiles, waiting mimics and stars add nothing to the sum.
const PlaceCase kPlaceCases[] = {
    {"completes eleven", "5 5", "1", "5 5 1", RowOutcome::Clear, 11, 0},
    {"passes eleven without clearing", "5 5", "3", "5 5 3", RowOutcome::Open, 13, 0},
    {"negative sum stays open", "-3 1", "-2", "-3 1 -2", RowOutcome::Open, -4, 0},
    {"seven tiles missing eleven lock out", "1 1 1 1 1 1", "4", "1 1 1 1 1 1 4", RowOutcome::LockOut, 10, 0},
    {"seven tiles making eleven clear", "3 2 1 1 1 1", "2", "3 2 1 1 1 1 2", RowOutcome::Clear, 11, 0},
    {"mimic in slot 0 waits", "", "M", "M", RowOutcome::Open, 0, 0},
    {"mimic copies its neighbour", "4", "M", "4 4", RowOutcome::Open, 8, 1},
    {"mimic copying to eleven clears", "5 3", "M", "5 3 3", RowOutcome::Clear, 11, 1},
    {"mimic after a mimic waits too", "M", "M", "M M", RowOutcome::Open, 0, 0},
    {"mimic after a stuck tile sticks", "2 S", "M", "2 S S", RowOutcome::Open, 2, 1},
    {"waiting mimic copies the next number", "M", "4", "4 4", RowOutcome::Open, 8, 1},
    {"waiting mimics copy a stuck tile", "M M", "S", "S S S", RowOutcome::Open, 0, 2},
    {"stuck tile takes a slot", "5", "S", "5 S", RowOutcome::Open, 5, 0},
    {"star turns the row", "-3 -2", "*", "-3 -2 *", RowOutcome::Stars, -5, 0},
    {"a full row of stuck tiles locks out", "S S S S S S", "S", "S S S S S S S", RowOutcome::LockOut, 0, 0},
};

} // namespace

TEST(Placement, LandsResolvesMimicsAndEvaluates) {
    for (const PlaceCase& c : kPlaceCases) {
        SCOPED_TRACE(c.name);
        BoardState state = boardOf(0, c.row);
        state.placed = tileOf(c.placed);
        // The slot must be found before the landing, as placeTile is told where to put the tile
        // and fills that slot.
        const int slot = firstFreeSlot(state.row(Up));
        const Placement p = placeTile(state, Up, slot);
        EXPECT_EQ(textOf(state.row(Up)), c.after);
        EXPECT_EQ(p.copyCount, c.copies);
        // Evaluation is put off by the mimic wait only when something was copied; otherwise it is
        // due at once.
        EXPECT_DOUBLE_EQ(p.evaluateAfter, c.copies ? timing::kMimicWait : 0.0);
        const Evaluation e = evaluateRow(state, Up);
        EXPECT_EQ(e.outcome, c.outcome);
        EXPECT_EQ(e.sum, c.sum);
    }
}

TEST(Placement, MimicShowsItselfBeforeItResolves) {
    BoardState state = boardOf(0, "4 S");
    state.placed = Tile::ofMimic();
    const Placement p = placeTile(state, Up, 2);
    // The report keeps the tile as it landed, still a mimic, while the copy entry holds what it
    // turns into: slot 2 takes the stuck tile from slot 1.
    EXPECT_TRUE(p.landed.mimic);
    ASSERT_TRUE(p.landedCopies);
    EXPECT_EQ(p.copies[0].slot, 2);
    EXPECT_EQ(p.copies[0].source, 1);
    EXPECT_EQ(p.copies[0].result, Tile::ofStuck());
}

TEST(Placement, FreeSlotSkipsStuckAndMimicTiles) {
    struct {
        const char* row;
        int slot;
    } cases[] = {{"", 0}, {"5 6", 2}, {"S . 4", 1}, {"M", 1}, {"1 1 1 1 1 1 1", -1}, {"S S S S S S S", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(firstFreeSlot(rules_test::rowOf(c.row)), c.slot);
    }
}

// Both counters start above zero so that a reset can be told from a value left alone. 5 and 6 make
// eleven with two tiles, which resets the streak but not the combo; eleven from seven tiles keeps
// both.
TEST(Placement, StreaksFollowTheRow) {
    struct {
        const char* name;
        const char* row;
        const char* placed;
        int comboAfter;
        int streakAfter;
    } cases[] = {
        {"open row ends the combo and the streak", "1", "2", 0, 0},
        {"a short clear keeps the combo, ends the streak", "5", "6", 3, 0},
        {"a full clear keeps both", "3 2 1 1 1 1", "2", 3, 2},
        {"a star leaves both", "1", "*", 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoardState state = boardOf(0, c.row);
        state.score.comboCount = 3;
        state.score.perfectStreak = 2;
        state.placed = tileOf(c.placed);
        placeTile(state, Up, firstFreeSlot(state.row(Up)));
        evaluateRow(state, Up);
        EXPECT_EQ(state.score.comboCount, c.comboAfter);
        EXPECT_EQ(state.score.perfectStreak, c.streakAfter);
    }
}

// Seven ones sum to 7, so the up row locks out in each case. What differs is how many rows were
// locked already and the level: with the other three locked the game is lost, except at level
// index 1.
TEST(Placement, LockOutLocksAndLosesOnTheLastOpenRow) {
    struct {
        const char* name;
        int lockedBefore;
        int levelIndex;
        bool lost;
        bool lockoutNote;
    } cases[] = {
        {"first lock-out is announced", 0, 20, false, true},
        {"the last open row loses", 3, 20, true, false},
        {"the tutorial's locked-up board is explained", 3, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoardState state = boardOf(0, "1 1 1 1 1 1");
        state.setup.levelIndex = c.levelIndex;
        // Counting from Right leaves the up row open, so three locked rows make it the last open
        // one.
        for (int d = Right; d < Right + c.lockedBefore; ++d)
            state.locked[static_cast<size_t>(d)] = true;
        state.placed = Tile::ofNumber(1);
        placeTile(state, Up, 6);
        const Evaluation e = evaluateRow(state, Up);
        EXPECT_EQ(e.outcome, RowOutcome::LockOut);
        EXPECT_TRUE(state.isLocked(Up));
        EXPECT_EQ(e.lost, c.lost);
        // True only when the lock-out note is the single note; a false case may still carry a
        // different one.
        EXPECT_EQ(e.notes.count == 1 && e.notes.items[0].note == Note::Lockout, c.lockoutNote);
    }
}

// No tile is placed here: refuseFullRow handles a swipe that found no room. It locks the row out
// only if the row is both full and still open; otherwise it reports Open and changes no lock.
TEST(Placement, RefusedSwipeLocksOutAFullRowThatIsOpen) {
    struct {
        const char* name;
        const char* row;
        bool lockedBefore;
        int otherRowsLocked;
        RowOutcome outcome;
        bool lost;
        bool lockoutNote;
    } cases[] = {
        {"a locked row only refuses", "1 1 1 1 1 1 4", true, 0, RowOutcome::Open, false, false},
        {"a row with a free slot is left alone", "S S S S S S", false, 0, RowOutcome::Open, false, false},
        {"an open row of stuck tiles locks out", "S S S S S S S", false, 0, RowOutcome::LockOut, false, true},
        {"and loses when it was the last open row", "S S S S S S S", false, 3, RowOutcome::LockOut, true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoardState state = boardOf(0, c.row);
        state.setup.levelIndex = 20;
        state.locked[Up] = c.lockedBefore;
        for (int d = Right; d < Right + c.otherRowsLocked; ++d)
            state.locked[static_cast<size_t>(d)] = true;
        // Counted from the board after the setup, so it includes the up row when the case starts
        // with it locked.
        const int lockedBefore = 4 - state.unlockedRowCount();
        const Evaluation e = refuseFullRow(state, Up);
        EXPECT_EQ(e.outcome, c.outcome);
        EXPECT_EQ(state.isLocked(Up), c.lockedBefore || c.outcome == RowOutcome::LockOut);
        // Only a lock-out may add a locked row, and it adds exactly one.
        EXPECT_EQ(4 - state.unlockedRowCount(), lockedBefore + (c.outcome == RowOutcome::LockOut ? 1 : 0));
        EXPECT_EQ(e.lost, c.lost);
        EXPECT_EQ(e.notes.count == 1 && e.notes.items[0].note == Note::Lockout, c.lockoutNote);
        // The refused tile must leave no trace in the row, locked out or not.
        EXPECT_EQ(textOf(state.row(Up)), c.row);
    }
}

TEST(Placement, UnlockedRowOfStuckTilesEndsTheGameAtTheNextSwipeIntoIt) {
    // The clear that unlocks the up row left the other three locked; nothing of the up row can
    // be emptied, so it comes back full.
    BoardState state = boardOf(0, "S S S S S S S");
    state.setup.levelIndex = 20;
    for (int d = Up; d <= Left; ++d)
        state.locked[static_cast<size_t>(d)] = true;
    unlockRow(state, Up);
    ASSERT_FALSE(state.isLocked(Up));
    // A negative slot is the condition for a refusal, so the test is meaningful only while the row
    // is full.
    ASSERT_LT(firstFreeSlot(state.row(Up)), 0);
    // The refusal locks the up row again, which makes all four locked and loses the game without
    // any tile landing.
    const Evaluation e = refuseFullRow(state, Up);
    EXPECT_TRUE(e.allLocked);
    EXPECT_TRUE(e.lost);
}

// The star sits in slot 4 and is not converted again, so the conversion lists slots 3, 2, 1, 0 in
// that order. The two empty slots behind the star are not counted.
TEST(Placement, StarConversionRunsFromTheLastSlotAndSkipsEmptySlots) {
    BoardState state = boardOf(0, "5 S M -2 *");
    const StarConversion c = convertToStars(state, Up);
    ASSERT_EQ(c.count, 4);
    EXPECT_EQ(c.slots[0], 3);
    EXPECT_EQ(c.slots[3], 0);
    // Four converted tiles take one step each, and the clear follows after the tail.
    EXPECT_DOUBLE_EQ(c.clearAfter, 4 * timing::kStarStep + timing::kStarTail);
    // A stuck tile or mimic keeps its flag under the star; the clear takes it.
    EXPECT_EQ(textOf(state.row(Up)), "* S* M* * *");
}

// Goal types 3 and 17 bounce a repeated direction. With three rows locked the repeat is allowed,
// since the player would otherwise have no move left; with two locked there is still another row
// to choose, so it bounces.
TEST(Placement, ReboundBouncesARepeatedDirectionUnlessOnlyOneRowIsOpen) {
    struct {
        int goalType;
        int last;
        int swipe;
        int lockedRows;
        bool bounce;
    } cases[] = {
        {3, Up, Up, 0, true},     // rebound, same direction
        {3, Up, Left, 0, false},  // another direction
        {3, Up, Up, 3, false},    // the only open row
        {17, Right, Right, 2, true},
        {0, Up, Up, 0, false},    // not a rebound game
        {3, -1, Up, 0, false},    // first swipe
    };
    for (const auto& c : cases) {
        BoardState state = boardOf(c.goalType, "");
        state.lastDirection = c.last;
        // The count advances only when a row is really locked, so skipping the swiped row still
        // gives the requested number and keeps that row open.
        for (int i = 0, d = 0; i < c.lockedRows; ++d)
            if (d != c.swipe) state.locked[static_cast<size_t>(d)] = true, ++i;
        // The mark depends on the last direction, not on this swipe: after Up, a swipe Left does
        // not bounce, yet the up row stays marked. Before the first swipe the last direction is -1
        // and no row is marked.
        EXPECT_EQ(isBounce(state, c.swipe), c.bounce) << "goal " << c.goalType << " last " << c.last;
        // The mark is on the row a swipe would bounce from.
        EXPECT_EQ(reboundMarkedRow(state), c.bounce ? c.last : (isBounce(state, c.last) ? c.last : -1));
    }
}

// The goal is 100, so 100 wins and 99 does not, while an endless game plays on even at 100. Goal
// types 4 and 5 ask for the move timer to be restarted when the move ends without a win; type 0
// does not.
TEST(Placement, EndOfMoveWinsOnlyWhereTheGoalCanBeReached) {
    struct {
        int goalType;
        bool endless;
        int progress;
        bool won;
        bool restart;
    } cases[] = {
        {0, false, 100, true, false}, {0, false, 99, false, false}, {5, false, 99, false, true},
        {4, false, 10, false, true},  {0, true, 100, false, false},
    };
    for (const auto& c : cases) {
        BoardState state = boardOf(c.goalType, "", "", "", "", 100);
        state.setup.endless = c.endless;
        state.score.goalProgress = c.progress;
        const MoveEnd end = endMove(state);
        EXPECT_EQ(end.won, c.won) << c.goalType;
        EXPECT_EQ(end.restartMoveTimer, c.restart) << c.goalType;
    }
}
