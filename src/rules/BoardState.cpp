#include "rules/BoardState.h"

#include "rules/GoalFamily.h"

namespace rules {

int occupiedCount(const Row& row) {
    int count = 0;
    for (const Tile& tile : row)
        count += tile.occupied() ? 1 : 0;
    return count;
}

int rowSum(const Row& row) {
    int sum = 0;
    for (const Tile& tile : row)
        sum += tile.number;
    return sum;
}

int firstFreeSlot(const Row& row) {
    for (int i = 0; i < kRowCapacity; ++i)
        if (row[static_cast<std::size_t>(i)].isFree()) return i;
    return -1;
}

Chances chancesFor(const GameSetup& setup) {
    Chances chances;
    const int index = setup.levelIndex;
    // Campaign levels 0 to 4 keep every special chance at 0, 5 and 6 add mimics, 7 and 8 add stars
    // too. An index out of range deals like endless play.
    if (setup.endless || index < 0 || index >= 9) {
        chances.mimic = 3;
        chances.star = 1;
        chances.stuck = 3;
    } else if (index >= 7) {
        chances.mimic = 3;
        chances.star = 1;
    } else if (index >= 5) {
        chances.mimic = 3;
    }
    // Compactor rows lose slots to their own stuck tiles; no random stuck tiles on top.
    if (isCompactorType(setup.goalType)) chances.stuck = 0;
    return chances;
}

BoardState makeBoard(const GameSetup& setup) {
    BoardState state;
    state.setup = setup;
    state.chances = chancesFor(setup);
    state.timeLeft = setup.goalTime;
    return state;
}

void endGame(BoardState& state, bool won) {
    if (state.ended) return;
    state.ended = true;
    state.won = won;
    state.timers = Clocks{};
    // A won game closes on a full run of notes, counted as one more perfect clear of the
    // streak (the run rises with it); after anything but a perfect clear it starts one.
    if (won) state.score.perfectStreak = state.score.lastClearPerfect ? state.score.perfectStreak + 1 : 1;
}

} // namespace rules
