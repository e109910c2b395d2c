#pragma once
// The queue's tiles: how one is drawn, the queue a level starts with, and the queue's advance
// after a placement. Draws come from the random source the caller hands in, in a fixed order,
// so one seed deals one game.

#include "engine/core/Random.h"
#include "rules/GameSetup.h"
#include "rules/Tile.h"

namespace rules {
// Declared only: what names the board need not be rebuilt with it.
struct BoardState;

/// A number in the chances' range (never 0), then three percent rolls (mimic, stuck, star; all
/// three always drawn); the star roll wins first, then the mimic's, then the stuck tile's.
Tile drawTile(const Chances& chances, engine::Random& random);
/// A number from 1 to the chances' maximum; never special.
Tile drawPositive(const Chances& chances, engine::Random& random);

/// The queue a game starts with. The first tutorial levels start on fixed numbers, and the
/// levels that teach a special tile deal it third and then only that kind.
void dealStartingQueue(BoardState& state, engine::Random& random);

/// The centre tile has slid: next moves to the centre, third to next, and a new third is drawn
/// (always positive after three draws below 1). Returns the slid tile (also kept as placed).
Tile advanceQueue(BoardState& state, engine::Random& random);

/// The rows' colour themes, a permutation drawn by rejection in the order bottom, left, top,
/// right (the order the board's tiles are made in).
void drawRowThemes(BoardState& state, engine::Random& random);

/// A uniformly drawn unlocked direction (redrawn while locked); -1 when every row is locked.
int randomOpenDirection(const BoardState& state, engine::Random& random);

} // namespace rules
