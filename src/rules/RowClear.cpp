/*
 * Carries out the two row changes that a move can end in: emptying a row and reopening a locked
 * one. clearTiles changes the tiles first, hands the totals to recordClear, and only then tests
 * for a win and queues notes, because those read the updated score. When it names an
 * unlockDirection, it leaves the combo and score notes to unlockRow, which in survival games first
 * adds the tiles it emptied.
 */
#include "rules/RowClear.h"

#include "rules/BoardState.h"
#include "rules/GoalFamily.h"
#include "rules/Scoring.h"
#include "rules/Timings.h"

namespace rules {

ClearOutcome clearTiles(BoardState& state, int direction, engine::Random& random) {
    ClearOutcome out;
    if (state.ended) {
        out.skipped = true;
        return out;
    }
    Row& row = state.row(direction);

    bool anyStar = false;
    int filled = 0;
    int stuckCount = 0;
    for (const Tile& tile : row) {
        if (tile.star) anyStar = true;
        if (tile.star || (tile.number != 0 && !tile.stuck)) {
            ++filled;
        } else if (tile.stuck) {
            ++stuckCount;
        }
    }
    // Stuck tiles help to fill the row: five numbers and two stuck tiles give 5 + 2 = 7, a perfect
    // clear. A single star makes the clear perfect whatever the count.
    const bool full = filled + stuckCount >= kRowCapacity;
    const bool perfect = anyStar || full;
    const bool compactor = isCompactorType(state.setup.goalType);
    out.perfect = perfect;
    out.step = perfect ? timing::kPerfectStep : 0.0;
    // Notes rise by one after the fifth on the first perfect clear of a streak.
    const int streakBefore = state.score.perfectStreak;

    for (int slot = 0; slot < kRowCapacity; ++slot) {
        Tile& tile = row[static_cast<std::size_t>(slot)];
        const bool numbered = tile.number != 0 && !tile.stuck;
        const bool remove = numbered || tile.star || (tile.stuck && perfect && !compactor) ||
                            (tile.mimic && tile.number == 0 && perfect);
        if (!remove) {
            // A stuck tile that stays is still accounted for. A perfect compactor clear of five
            // numbers and two stuck tiles removes 5 but accounts for 7, enough to reopen a locked
            // row.
            if (tile.stuck) ++out.accounted;
            continue;
        }
        ++out.accounted;
        const int k = ++out.removedCount;
        if (tile.stuck) out.stuckRemoved = true;
        // The reference points into the board, so the stuck flag has to be read before this reset
        // wipes it.
        tile = Tile{};
        out.points += clearPointsForTile(k);
        RemovedTile& r = out.removed[static_cast<std::size_t>(k - 1)];
        r.slot = slot;
        r.k = k;
        r.tagValue = scoreTagValue(state.setup.goalType, k, perfect);
        // With no streak before this clear, the sixth and seventh tiles get notes 7 and 8;
        // otherwise they get 6 and 7.
        r.note = perfect ? ((k > 5 && streakBefore == 0) ? k + 1 : k) : 0;
    }

    if (compactor && !perfect) {
        // The clear costs the row its first slot for good.
        for (int slot = 0; slot < kRowCapacity; ++slot) {
            Tile& tile = row[static_cast<std::size_t>(slot)];
            if (tile.stuck) continue;
            tile.setStuck(true);
            out.compactorSlot = slot;
            break;
        }
    }

    recordClear(state, out.points, out.removedCount, out.accounted, perfect);
    out.goalReached = state.hasWon();
    // A perfect clear of seven takes 0.6 + 0.05 * 7 + 0.5 = 1.45 seconds. An ordinary one has step
    // 0 and takes 1.1.
    out.endAfter = timing::kEmptyDelay + out.step * out.removedCount + timing::kControlTail;

    if (!state.anyRowLocked() || out.accounted < kRowCapacity) {
        addRatingNote(state, false, out.notes);
        addComboNote(state, out.notes);
        addScoreNotes(state, out.notes);
        return out;
    }
    // A whole row's worth cleared while a row is locked: reopen one of the locked rows.
    addRatingNote(state, true, out.notes);
    // The redraw loop can end only because the check above established that some row is locked.
    int unlock = random.uniformInt(0, 3);
    while (!state.isLocked(unlock))
        unlock = random.uniformInt(0, 3);
    out.unlockDirection = unlock;
    return out;
}

UnlockOutcome unlockRow(BoardState& state, int direction) {
    UnlockOutcome out;
    out.direction = direction;
    Row& row = state.row(direction);
    for (int slot = 0; slot < kRowCapacity; ++slot) {
        Tile& tile = row[static_cast<std::size_t>(slot)];
        if (tile.stuck) {
            out.wasStuck[static_cast<std::size_t>(slot)] = true;
            continue;
        }
        if (out.stuckSlot < 0) {
            // An unlocked row always comes back with one stuck tile.
            tile.setMimic(false);
            tile.setStuck(true);
            out.stuckSlot = slot;
            continue;
        }
        tile.setMimic(false);
        tile.setNumber(0);
        // At most six slots get here, since the first one not stuck became the stuck tile.
        out.emptied[static_cast<std::size_t>(out.emptiedCount++)] = slot;
    }
    state.locked[static_cast<std::size_t>(direction & 3)] = false;

    const double emptiedAt = timing::kUnlockPlace + timing::kUnlockEmpty;
    if (isSurvivalType(state.setup.goalType)) {
        out.notes.push(Note::Unlocked, true);
        // Has to run before the score notes and the win test, as it raises both lastClearCount and
        // goalProgress: seven tiles removed and six emptied are announced as 13.
        recordUnlock(state, out.emptiedCount);
        addScoreNotes(state, out.notes);
        out.goalReached = state.hasWon();
        out.endAfter = out.goalReached ? timing::kGoalReachedUnlockWait : emptiedAt;
        return out;
    }
    out.endAfter = emptiedAt;
    out.notes.push(Note::Unlocked, true);
    addComboNote(state, out.notes);
    addScoreNotes(state, out.notes);
    return out;
}

} // namespace rules
