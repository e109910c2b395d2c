// Clears and unlocks as tables: a row before, what is removed, what it scores and announces.

#include <gtest/gtest.h>

#include <vector>

#include "RowText.h"
#include "rules/RowClear.h"
#include "rules/Timings.h"

using namespace rules;
using rules_test::boardOf;
using rules_test::textOf;

namespace {

// Plays clears and unlocks on boards written as short text and checks what they report against
// tables. boardOf builds the state, clearTiles or unlockRow changes it in place, and the tests
// then read both the changed row and score in the state and the returned outcome with its points,
// notes and timing. Cases start from a new board, except in the combo test, where one state
// carries its count from clear to clear. notesOf reduces notifications to their kinds, in order,
// so a whole announcement compares in one step.
std::vector<Note> notesOf(const Notifications& notes) {
    std::vector<Note> out;
    for (const Notification& n : notes)
        out.push_back(n.note);
    return out;
}

// Points grow by 100 with each removed tile, so three tiles give 100 + 200 + 300 = 600 whatever
// the goal type. Progress does depend on the type: the same 600 points add 600 in type 0 but only
// the 3 tiles in type 1.
struct ClearCase {
    const char* name;
    int goalType;
    const char* row;
    const char* after;  // the row once cleared
    int removed;
    // Removed tiles plus a stuck tile that stays behind: "5 S 6" removes 2 and accounts for 3.
    // This count is what makes a full row perfect, so goal type 6 still gets a perfect clear when
    // it removes 6 of 7 tiles.
    int accounted;
    bool perfect;
    int points;
    int progress;       // goal progress the clear adds
    std::vector<int> tags;
    std::vector<Note> notes;
    // Seconds. The plain clears take 1.1; the perfect ones take 0.6 + 0.05 for each removed tile +
    // 0.5, so seven tiles give 1.45.
    double endAfter;
};

const std::vector<ClearCase>& clearCases() {
    // Static, so the returned reference stays valid after the call.
    static const std::vector<ClearCase> cases = {
        {"two tiles", 0, "5 6", "", 2, 2, false, 300, 300, {100, 200}, {Note::Points}, 1.1},
        {"three tiles score attack", 0, "5 3 3", "", 3, 3, false, 600, 600, {100, 200, 300},
         {Note::Nice, Note::Points}, 1.1},
        {"three tiles survival", 1, "5 3 3", "", 3, 3, false, 600, 3, {1, 1, 1}, {Note::Nice, Note::PlusTiles}, 1.1},
        {"five tiles perfection", 2, "1 2 3 4 1", "", 5, 5, false, 1500, 0, {0, 0, 0, 0, 0}, {Note::NotPerfect}, 1.1},
        {"clearance counts the row", 7, "5 6", "", 2, 2, false, 300, 1, {100, 200}, {Note::ClearPlusOne}, 1.1},
        {"a stuck tile stays", 0, "5 S 6", ". S", 2, 3, false, 300, 300, {100, 200}, {Note::Points}, 1.1},
        {"compactor loses the first slot", 6, "5 S 6", "S S", 2, 3, false, 300, 300, {100, 200},
         {Note::Points, Note::NotPerfect, Note::MinusOneTile}, 1.1},
        {"a full row takes its stuck tile", 0, "3 2 S 1 1 2 2", "", 7, 7, true, 2800, 2800,
         {100, 200, 300, 400, 500, 600, 700}, {Note::Perfect, Note::Points}, 0.6 + 0.35 + 0.5},
        {"compactor keeps a full row's stuck tile", 6, "3 2 S 1 1 2 2", ". . S", 6, 7, true, 2100, 2100,
         {100, 200, 300, 400, 500, 600}, {Note::Amazing, Note::Points}, 0.6 + 0.30 + 0.5},
        {"stars take everything", 6, "* S* M* *", "", 4, 4, true, 1000, 1000, {100, 200, 300, 400},
         {Note::Great, Note::Points}, 0.6 + 0.2 + 0.5},
        {"perfection counts a full row", 2, "3 2 1 1 1 1 2", "", 7, 7, true, 2800, 1,
         {100, 200, 300, 400, 500, 600, 700}, {Note::PerfectPlusOne}, 1.45},
    };
    return cases;
}

} // namespace

TEST(RowClear, RemovesScoresAndAnnounces) {
    for (const ClearCase& c : clearCases()) {
        SCOPED_TRACE(c.name);
        BoardState state = boardOf(c.goalType, c.row);
        // A fixed seed keeps anything the clear draws the same on each run.
        engine::Random random(1);
        const ClearOutcome out = clearTiles(state, Up, random);
        EXPECT_EQ(textOf(state.row(Up)), c.after);
        EXPECT_EQ(out.removedCount, c.removed);
        EXPECT_EQ(out.accounted, c.accounted);
        EXPECT_EQ(out.perfect, c.perfect);
        EXPECT_EQ(out.points, c.points);
        EXPECT_EQ(state.score.goalProgress, c.progress);
        std::vector<int> tags;
        // Only the first removedCount entries are compared; the tags must match in removal order
        // as well as in value.
        for (int i = 0; i < out.removedCount; ++i)
            tags.push_back(out.removed[static_cast<size_t>(i)].tagValue);
        EXPECT_EQ(tags, c.tags);
        EXPECT_EQ(notesOf(out.notes), c.notes);
        // The expected times are sums of decimal fractions, which binary doubles do not hold
        // exactly, hence the tolerance.
        EXPECT_NEAR(out.endAfter, c.endAfter, 1e-9);
        EXPECT_EQ(out.unlockDirection, -1);
        EXPECT_EQ(state.score.comboCount, 1);
    }
}

// Each removed tile carries a note number that climbs along the row. With no streak behind it the
// climb skips 6 and ends on 8; once a streak is running it goes evenly from 1 to 7.
TEST(RowClear, PerfectNotesRiseOnTheFirstPerfectClearOfAStreak) {
    struct {
        int streakBefore;
        std::vector<int> notes;
    } cases[] = {{0, {1, 2, 3, 4, 5, 7, 8}}, {1, {1, 2, 3, 4, 5, 6, 7}}};
    for (const auto& c : cases) {
        BoardState state = boardOf(0, "3 2 1 1 1 1 2");
        state.score.perfectStreak = c.streakBefore;
        engine::Random random(1);
        const ClearOutcome out = clearTiles(state, Up, random);
        std::vector<int> notes;
        for (int i = 0; i < out.removedCount; ++i)
            notes.push_back(out.removed[static_cast<size_t>(i)].note);
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(state.score.perfectStreak, c.streakBefore + 1);
    }
}

// The first clear and the fifth announce points alone; the second, third and fourth put their
// combo note before the points.
TEST(RowClear, CombosAnnounceTheSecondToFourthClear) {
    const std::vector<std::vector<Note>> expected = {
        {Note::Points}, {Note::Double, Note::Points}, {Note::Triple, Note::Points}, {Note::Quad, Note::Points},
        {Note::Points}};
    BoardState state = boardOf(0, "");
    engine::Random random(1);
    for (const auto& notes : expected) {
        // Only the row is refilled, because the clear emptied it. The combo count lives in the
        // state, so a new board here would make each clear the first.
        state.row(Up) = rules_test::rowOf("5 6");
        EXPECT_EQ(notesOf(clearTiles(state, Up, random).notes), notes);
    }
}

// The clear only names the row to reopen, in unlockDirection; unlockRow does the reopening. The
// trigger is the accounted count, not the removed one: the first case removes its stuck tile too
// and accounts for 7, while "5 S 6" accounts for 3 and leaves the lock alone.
TEST(RowClear, AWholeRowClearedWhileARowIsLockedReopensIt) {
    struct {
        const char* name;
        const char* row;
        bool unlocks;
    } cases[] = {{"accounted seven", "3 2 S 1 1 2 2", true},
                 {"accounted three", "5 S 6", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoardState state = boardOf(0, c.row, "", "", "1 2 -3 S 2 2 1");
        // The lock is set by hand, since boardOf only fills the rows.
        state.locked[Left] = true;
        engine::Random random(7);
        const ClearOutcome out = clearTiles(state, Up, random);
        EXPECT_EQ(out.unlockDirection, c.unlocks ? Left : -1);
        if (c.unlocks) {
            // Only the rating now: the rest follows the unlock.
            EXPECT_EQ(notesOf(out.notes), std::vector<Note>{Note::Perfect});
            EXPECT_TRUE(out.notes.items[0].quick);
        }
    }
}

// The first slot that is not already stuck turns into a stuck tile, existing stuck tiles stay, and
// the rest empties. In "1 2 -3 S 2 2 1" slot 0 turns and slot 3 stays, leaving 5 emptied; with a
// leading S it is slot 1 that turns. Only survival counts those 5 as progress.
TEST(RowClear, UnlockLeavesOneStuckTileAndEmptiesTheRest) {
    struct {
        const char* name;
        int goalType;
        const char* row;
        const char* after;
        int emptied;
        int progress;
        std::vector<Note> notes;
    } cases[] = {
        {"score game", 0, "1 2 -3 S 2 2 1", "S . . S", 5, 0, {Note::Unlocked, Note::Points}},
        {"leading stuck tile", 0, "S 2 -3 4 2 2 1", "S S", 5, 0, {Note::Unlocked, Note::Points}},
        {"survival counts the emptied tiles", 1, "1 2 -3 S 2 2 1", "S . . S", 5, 5,
         {Note::Unlocked, Note::PlusTiles}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoardState state = boardOf(c.goalType, "", "", "", c.row);
        state.locked[Left] = true;
        const UnlockOutcome out = unlockRow(state, Left);
        EXPECT_EQ(textOf(state.row(Left)), c.after);
        EXPECT_FALSE(state.isLocked(Left));
        EXPECT_EQ(out.emptiedCount, c.emptied);
        EXPECT_EQ(state.score.goalProgress, c.progress);
        EXPECT_EQ(notesOf(out.notes), c.notes);
        EXPECT_NEAR(out.endAfter, timing::kUnlockPlace + timing::kUnlockEmpty, 1e-9);
    }
}

TEST(RowClear, SurvivalUnlockThatReachesTheGoalHoldsControlLonger) {
    // The goal is 5 and the unlock empties exactly 5 tiles, so the unlock itself reaches the goal.
    BoardState state = boardOf(1, "", "", "", "1 2 -3 S 2 2 1", 5);
    state.locked[Left] = true;
    const UnlockOutcome out = unlockRow(state, Left);
    EXPECT_TRUE(out.goalReached);
    EXPECT_DOUBLE_EQ(out.endAfter, timing::kGoalReachedUnlockWait);
}

// "5 6" adds up to eleven and would clear, so the untouched row and zero progress come from the
// ended flag alone.
TEST(RowClear, NothingHappensOnceTheGameHasEnded) {
    BoardState state = boardOf(0, "5 6");
    state.ended = true;
    engine::Random random(1);
    const ClearOutcome out = clearTiles(state, Up, random);
    EXPECT_TRUE(out.skipped);
    EXPECT_EQ(textOf(state.row(Up)), "5 6");
    EXPECT_EQ(state.score.goalProgress, 0);
}
