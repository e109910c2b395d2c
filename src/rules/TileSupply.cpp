/*
 * Feeds the queue and makes the other random choices about rows. dealStartingQueue may change
 * state.chances for the rest of the game, and advanceQueue draws from those same chances after
 * each slide. Every redraw uses up a value of the shared random source, so adding, dropping or
 * reordering a draw changes what a given seed deals from then on.
 */
#include "rules/TileSupply.h"
#include "rules/BoardState.h"

#include <array>
#include <cstddef>

namespace rules {

Tile drawTile(const Chances& chances, engine::Random& random) {
    // The range must hold some number other than 0, or the redraw never ends. The number is drawn
    // even when a special tile wins below and discards it.
    int n = random.uniformInt(chances.minNumber, chances.maxNumber);
    while (n == 0)
        n = random.uniformInt(chances.minNumber, chances.maxNumber);
    // Three rolls, always all three and in this order, so a seed deals the same game.
    const int mimicRoll = random.uniformInt(1, 100);
    const int stuckRoll = random.uniformInt(1, 100);
    const int starRoll = random.uniformInt(1, 100);
    if (starRoll <= chances.star) return Tile::ofStar();
    if (mimicRoll <= chances.mimic) return Tile::ofMimic();
    if (stuckRoll <= chances.stuck) return Tile::ofStuck();
    return Tile::ofNumber(n);
}

Tile drawPositive(const Chances& chances, engine::Random& random) {
    return Tile::ofNumber(random.uniformInt(1, chances.maxNumber));
}

namespace {

// The third tile of a teaching level: drawn with one chance forced, then only that kind.
Tile dealTeachingTile(Chances& chances, int Chances::*kind, engine::Random& random) {
    // Forcing happens on a copy, so 1000, above any roll of 1 to 100, applies to this one draw.
    // The level's own chance for the kind stays in force for later draws.
    Chances forced = chances;
    forced.*kind = 1000;
    const Tile tile = drawTile(forced, random);
    // These writes reach state.chances through the reference. No roll is as low as -1, so the
    // other kinds stop appearing in drawTile.
    for (int Chances::*other : {&Chances::mimic, &Chances::stuck, &Chances::star})
        if (other != kind) chances.*other = -1;
    return tile;
}

} // namespace

void dealStartingQueue(BoardState& state, engine::Random& random) {
    auto& q = state.queue;
    // Endless games map to -1, so they take the default branch whatever their level index is.
    switch (state.setup.endless ? -1 : state.setup.levelIndex) {
    case 0:
        q = {Tile::ofNumber(4), Tile::ofNumber(1), Tile::ofNumber(-2)};
        break;
    case 2:
        q = {Tile::ofNumber(5), Tile::ofNumber(-3), Tile::ofNumber(1)};
        break;
    case 5:
        q[0] = Tile::ofNumber(2);
        q[1] = Tile::ofNumber(3);
        q[2] = dealTeachingTile(state.chances, &Chances::mimic, random);
        break;
    case 7:
        q[0] = Tile::ofNumber(-2);
        q[1] = Tile::ofNumber(-1);
        q[2] = dealTeachingTile(state.chances, &Chances::star, random);
        break;
    case 9:
        q[0] = Tile::ofNumber(5);
        q[1] = Tile::ofNumber(2);
        q[2] = dealTeachingTile(state.chances, &Chances::stuck, random);
        break;
    default:
        for (Tile& tile : q)
            tile = drawTile(state.chances, random);
        break;
    }
    // The opening tiles do not count towards the run, even when some are negative.
    state.nonPositiveRun = 0;
}

Tile advanceQueue(BoardState& state, engine::Random& random) {
    const Tile slid = state.queue[0];
    state.queue[0] = state.queue[1];
    state.queue[1] = state.queue[2];
    state.placed = slid;
    // After three draws without a positive number the next one is always positive.
    Tile drawn;
    // The run counts downwards. Draws of -3, a star and -1 take it to -3, so the next tile is
    // forced positive. Special tiles have number 0 and therefore count as not positive.
    if (state.nonPositiveRun < -2) {
        drawn = drawPositive(state.chances, random);
        state.nonPositiveRun = 0;
    } else {
        drawn = drawTile(state.chances, random);
    }
    state.queue[2] = drawn;
    if (drawn.number < 1) {
        --state.nonPositiveRun;
    } else {
        state.nonPositiveRun = 0;
    }
    return slid;
}

int randomOpenDirection(const BoardState& state, engine::Random& random) {
    // Without this check the redraw below would never end on a fully locked board. No random value
    // is used up in that case.
    if (state.allRowsLocked()) return -1;
    int direction = random.uniformInt(0, 3);
    while (state.isLocked(direction))
        direction = random.uniformInt(0, 3);
    return direction;
}

void drawRowThemes(BoardState& state, engine::Random& random) {
    const int order[kRowCount] = {Down, Left, Up, Right};
    std::array<bool, kRowCount> taken{};
    for (int direction : order) {
        // By the last row only one theme is left, yet it is still drawn until it comes up, so the
        // number of draws varies from seed to seed.
        int theme = random.uniformInt(0, 3);
        while (taken[static_cast<std::size_t>(theme)])
            theme = random.uniformInt(0, 3);
        taken[static_cast<std::size_t>(theme)] = true;
        state.rowThemes[static_cast<std::size_t>(direction)] = static_cast<int8_t>(theme);
    }
}

} // namespace rules
