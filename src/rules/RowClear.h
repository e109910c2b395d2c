#pragma once
// The clear of a row that reached 11 (or turned to stars) and the unlock of a locked row after
// a clear that accounted for a whole row.

#include <array>

#include "engine/core/Random.h"
#include "rules/Notification.h"
#include "rules/Row.h"

namespace rules {
// Declared only: what names the board need not be rebuilt with it.
struct BoardState;

struct RemovedTile {
    int slot = 0;
    /// 1 for the first tile removed.
    int k = 0;
    int tagValue = 0;
    /// The note a perfect clear plays for this tile; 0 in an ordinary clear.
    int note = 0;
};

struct ClearOutcome {
    /// The game had ended: nothing was cleared or scored.
    bool skipped = false;
    std::array<RemovedTile, kRowCapacity> removed{};
    int removedCount = 0;
    int points = 0;
    int accounted = 0;
    bool perfect = false;
    /// Seconds between removed tiles (0 in an ordinary clear).
    double step = 0.0;
    /// Removed stuck tiles: the unlock sound plays.
    bool stuckRemoved = false;
    /// Compactor: the slot that became stuck for good; -1 for none.
    int compactorSlot = -1;
    /// The clear reached the goal of a game that can be won (the panic countdown stops).
    bool goalReached = false;
    Notifications notes;
    /// When the move ends, or the unlock runs.
    double endAfter = 0.0;
    /// The locked row the clear reopens after endAfter; -1 for none.
    int unlockDirection = -1;
};

/// Clears direction's row. A clear that accounts for a whole row while a row is locked draws
/// the row to reopen (the only draw here).
ClearOutcome clearTiles(BoardState& state, int direction, engine::Random& random);

struct UnlockOutcome {
    int direction = 0;
    /// The first slot not already stuck: it becomes stuck.
    int stuckSlot = -1;
    /// Slots that were stuck already (they stay stuck).
    std::array<bool, kRowCapacity> wasStuck{};
    /// The emptied slots, in slot order.
    std::array<int, kRowCapacity> emptied{};
    int emptiedCount = 0;
    bool goalReached = false;
    Notifications notes;
    /// When the move ends.
    double endAfter = 0.0;
};

/// Reopens a locked row: one stuck tile stays, the rest is emptied.
UnlockOutcome unlockRow(BoardState& state, int direction);

} // namespace rules
