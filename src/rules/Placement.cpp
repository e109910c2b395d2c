/*
 * Puts a tile into a row and judges the result. placeTile writes state.placed into the slot and
 * settles mimics, then evaluateRow reads the row's sum and count and picks the outcome; it looks
 * at state.placed again, so that must still hold the same tile. refuseFullRow reaches the same
 * lock-out without a landing. convertToStars prepares a star row for clearing, and endMove only
 * answers whether the game is won or the timer restarts.
 */
#include "rules/Placement.h"

#include "rules/BoardState.h"
#include "rules/GoalFamily.h"
#include "rules/Timings.h"

namespace rules {

bool isBounce(const BoardState& state, int direction) {
    return isReboundType(state.setup.goalType) && direction == state.lastDirection &&
           state.unlockedRowCount() != 1;
}

namespace {

// Builds the result from a fresh Tile, so nothing of the mimic's own state carries over.
Tile copyOf(bool stuck, int number) {
    Tile result;
    if (stuck) {
        result.setStuck(true);
    } else {
        result.setNumber(number);
    }
    return result;
}

} // namespace

Placement placeTile(BoardState& state, int direction, int slot) {
    Placement p;
    p.direction = direction;
    p.slot = slot;
    Row& row = state.row(direction);
    Tile& tile = row[static_cast<std::size_t>(slot)];
    const Tile placed = state.placed;

    if (placed.mimic) {
        tile.setMimic(true);
        p.landed = tile;
        const Tile* previous = slot > 0 ? &row[static_cast<std::size_t>(slot - 1)] : nullptr;
        // In slot 0, or behind a mimic that is itself still waiting, the tile stays a mimic until
        // a later tile resolves it.
        if (previous && !previous->mimic) {
            // Copies what the neighbour is now: stuck, or its number.
            tile = copyOf(previous->stuck, previous->number);
            p.landedCopies = true;
            p.copies[static_cast<std::size_t>(p.copyCount++)] = {slot, slot - 1, tile};
        }
    } else if (placed.stuck) {
        tile.setStuck(true);
        p.landed = tile;
    } else if (placed.star) {
        tile.setStar(true);
        p.landed = tile;
    } else {
        tile.setStuck(false);
        tile.setMimic(false);
        tile.setNumber(placed.number);
        p.landed = tile;
    }

    // Mimics waiting in the row copy the tile that has just arrived.
    if (!p.landed.mimic && !p.landed.star) {
        // With a mimic waiting in slot 0, a 4 landing in slot 1 turns slot 0 into a 4 as well and
        // records a copy from 1 to 0. The test above uses p.landed, so a mimic that has just
        // copied its neighbour does not pass the value on.
        for (int i = 0; i < kRowCapacity; ++i) {
            Tile& mimic = row[static_cast<std::size_t>(i)];
            if (i == slot || !mimic.mimic) continue;
            mimic.setMimic(false);
            if (tile.stuck) {
                mimic.setStuck(true);
            } else {
                mimic.setNumber(tile.number);
            }
            // Fits the array: the landing slot is skipped here, so each slot is recorded at most
            // once.
            p.copies[static_cast<std::size_t>(p.copyCount++)] = {i, slot, mimic};
        }
    }
    p.evaluateAfter = p.copyCount > 0 ? timing::kMimicWait : 0.0;
    return p;
}

namespace {

void lockOut(BoardState& state, int direction, Evaluation& e) {
    e.outcome = RowOutcome::LockOut;
    // Set before allRowsLocked is asked, so that this row counts too.
    state.locked[static_cast<std::size_t>(direction & 3)] = true;
    e.allLocked = state.allRowsLocked();
    if (e.allLocked) {
        // The second tutorial level explains a locked-up board instead of ending the game.
        e.lost = state.setup.endless || state.setup.levelIndex != 1;
    } else {
        e.notes.push(Note::Lockout, false);
    }
}

} // namespace

Evaluation evaluateRow(BoardState& state, int direction) {
    Evaluation e;
    const Row& row = state.row(direction);
    e.count = occupiedCount(row);
    e.sum = rowSum(row);
    // Tested before the sum, so a landed star wins over a row that is full or adds up to 11.
    if (state.placed.star) {
        // The streaks are left as they are; the star clear adds to them.
        e.outcome = RowOutcome::Stars;
        return e;
    }
    // Runs before the clear is recognised: a clear of a row that is not full breaks the perfect
    // streak as well.
    if (e.count != kRowCapacity) state.score.perfectStreak = 0;
    // The sum comes before the fullness test: a full row at 11 clears, a full row at 10 locks out,
    // and a row at 10 with a free slot stays open.
    if (e.sum == kRowTarget) {
        e.outcome = RowOutcome::Clear;
        return e;
    }
    // Reached only when the row did not clear, which ends the run of consecutive clears.
    state.score.comboCount = 0;
    if (e.count < kRowCapacity) {
        e.outcome = RowOutcome::Open;
        return e;
    }
    lockOut(state, direction, e);
    return e;
}

Evaluation refuseFullRow(BoardState& state, int direction) {
    Evaluation e;
    const Row& row = state.row(direction);
    e.count = occupiedCount(row);
    e.sum = rowSum(row);
    if (!state.isLocked(direction) && firstFreeSlot(row) < 0) lockOut(state, direction, e);
    return e;
}

StarConversion convertToStars(BoardState& state, int direction) {
    StarConversion c;
    Row& row = state.row(direction);
    for (int slot = kRowCapacity - 1; slot >= 0; --slot) {
        Tile& tile = row[static_cast<std::size_t>(slot)];
        // The landed star is already a star and is not counted. Beside three numbers it gives a
        // count of 3, so the row clears after three star steps plus the tail.
        if (!tile.occupied() || tile.star) continue;
        tile.setStar(true);
        c.slots[static_cast<std::size_t>(c.count++)] = slot;
    }
    c.clearAfter = c.count * timing::kStarStep + timing::kStarTail;
    return c;
}

MoveEnd endMove(const BoardState& state) {
    MoveEnd end;
    end.won = state.hasWon();
    end.restartMoveTimer = !end.won && isTimedMoveType(state.setup.goalType);
    return end;
}

// Uses the same conditions as isBounce; change both together, or the mark would show on a row that
// does not bounce.
int reboundMarkedRow(const BoardState& state) {
    if (!isReboundType(state.setup.goalType) || state.unlockedRowCount() == 1) return -1;
    return state.lastDirection;
}

} // namespace rules
