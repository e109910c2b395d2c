/*
 * Turns a clear's totals into score fields and goal progress, then words them as notes. The record
 * functions write state.score and the note functions only read it, so recording has to come first.
 * The goal type picks the unit throughout: tiles for survival, clears for clearance, full rows for
 * perfection, and points for the rest.
 */
#include "rules/Scoring.h"

#include "rules/BoardState.h"
#include "rules/GoalFamily.h"

namespace rules {

int scoreTagValue(int goalType, int k, bool perfect) {
    if (isSurvivalType(goalType)) return 1;
    if (isPerfectionType(goalType)) return perfect ? clearPointsForTile(k) : 0;
    return clearPointsForTile(k);
}

// Combo and streak are only raised here, never reset, so whoever calls this relies on other code
// to end them.
void recordClear(BoardState& state, int points, int removed, int accounted, bool perfect) {
    Score& s = state.score;
    s.lastClearScore = points;
    s.lastClearCount = removed;
    ++s.comboCount;
    s.lastClearPerfect = perfect;
    if (perfect) ++s.perfectStreak;

    const int goalType = state.setup.goalType;
    if (isSurvivalType(goalType)) {
        s.goalProgress += accounted;
    } else if (isClearanceType(goalType)) {
        s.goalProgress += 1;
    } else if (isPerfectionType(goalType)) {
        // Being perfect is not enough: a star cleared with two numbers is a perfect clear but
        // accounts for 3 slots, so it adds nothing.
        s.goalProgress += accounted == kRowCapacity ? 1 : 0;
    } else {
        s.goalProgress += points;
    }
}

void recordUnlock(BoardState& state, int emptied) {
    if (!isSurvivalType(state.setup.goalType)) return;
    // Added to the count of the clear just recorded, so that one PlusTiles note covers both the
    // clear and the unlock.
    state.score.lastClearCount += emptied;
    state.score.goalProgress += emptied;
}

void addRatingNote(const BoardState& state, bool quick, Notifications& notes) {
    if (isPerfectionType(state.setup.goalType)) return;
    // Counts the tiles removed, not the slots accounted for. A compactor clear that removes five
    // and keeps two stuck tiles rates as Awesome. Rating after recordUnlock would use the enlarged
    // count.
    switch (state.score.lastClearCount) {
    case 3:
        notes.push(Note::Nice, quick);
        break;
    case 4:
        notes.push(Note::Great, quick);
        break;
    case 5:
        notes.push(Note::Awesome, quick);
        break;
    case 6:
        notes.push(Note::Amazing, quick);
        break;
    case 7:
        notes.push(Note::Perfect, quick);
        break;
    default:
        break;
    }
}

void addComboNote(const BoardState& state, Notifications& notes) {
    // The first clear of a combo gets no note, and neither does a fifth or later one.
    switch (state.score.comboCount) {
    case 2:
        notes.push(Note::Double, true);
        break;
    case 3:
        notes.push(Note::Triple, true);
        break;
    case 4:
        notes.push(Note::Quad, true);
        break;
    default:
        break;
    }
}

void addScoreNotes(const BoardState& state, Notifications& notes) {
    const int goalType = state.setup.goalType;
    const Score& s = state.score;
    if (isSurvivalType(goalType)) {
        notes.push(Note::PlusTiles, false, s.lastClearCount);
    } else if (isClearanceType(goalType)) {
        notes.push(s.lastClearCount > 0 ? Note::ClearPlusOne : Note::Blank, false);
    } else if (isPerfectionType(goalType)) {
        notes.push(s.lastClearCount == kRowCapacity ? Note::PerfectPlusOne : Note::NotPerfect, false);
    } else {
        notes.push(Note::Points, false, s.lastClearScore);
    }
    // The compactor's lost slot is announced after the score.
    if (isCompactorType(goalType) && !state.placed.star && !s.lastClearPerfect) {
        notes.push(Note::NotPerfect, false);
        notes.push(Note::MinusOneTile, false);
    }
}

} // namespace rules
