#pragma once
// A greedy choice of swipe that sees every tile kind: it tries the centre tile in each open
// row (a mimic copying its neighbour, a stuck tile taking a slot, a star clearing the row) and
// takes the row where it does most good. Shared by the simulator's bot and soak and by tools.

namespace rules {
// Declared only: what names the board need not be rebuilt with it.
struct BoardState;

/// How good landing the centre tile in direction's row is; lower than any playable row when the
/// row cannot take it or the swipe would bounce.
int rateDirection(const BoardState& state, int direction);

/// The best direction for the centre tile (the first best in direction order); a locked row's
/// direction only when every row is locked.
int chooseDirection(const BoardState& state);

} // namespace rules
