#pragma once
// What a clear is worth, how it moves the goal, and the notifications it queues.

#include "rules/Notification.h"

namespace rules {
// Declared only: what names the board need not be rebuilt with it.
struct BoardState;

/// Points of the k-th removed tile of a clear (k from 1).
constexpr int clearPointsForTile(int k) { return 100 * k; }
/// The score tag the k-th removed tile shows, by goal family.
int scoreTagValue(int goalType, int k, bool perfect);

/// Records a clear: points, tiles removed, slots accounted, perfect; advances the goal.
void recordClear(BoardState& state, int points, int removed, int accounted, bool perfect);
/// Records the tiles an unlock emptied (survival games count them).
void recordUnlock(BoardState& state, int emptied);

/// The rating of the last clear ("NICE" for 3 tiles ... "PERFECT" for 7); none in perfection
/// games or for other counts.
void addRatingNote(const BoardState& state, bool quick, Notifications& notes);
/// "DOUBLE11", "TRIPLE11", "QUAD11" by the combo count; always quick.
void addComboNote(const BoardState& state, Notifications& notes);
/// What the last clear added, in the goal's own terms, then the compactor's lost slot.
void addScoreNotes(const BoardState& state, Notifications& notes);

} // namespace rules
