#include "rules/Chooser.h"

#include "rules/BoardState.h"
#include "rules/Placement.h"

namespace rules {

namespace {

constexpr int kUnplayable = -100000;

} // namespace

int rateDirection(const BoardState& state, int direction) {
    if (state.isLocked(direction) || isBounce(state, direction)) return kUnplayable;
    const int slot = firstFreeSlot(state.row(direction));
    if (slot < 0) return kUnplayable;
    // Try it on a copy: the board is a small value.
    BoardState trial = state;
    trial.placed = trial.queue[0];
    placeTile(trial, direction, slot);
    const Evaluation e = evaluateRow(trial, direction);
    switch (e.outcome) {
    case RowOutcome::Stars:
        // Stars clear whatever is there; more tiles are worth more points.
        return 200 + e.count;
    case RowOutcome::Clear:
        return 150 + e.count;
    case RowOutcome::LockOut:
        return e.lost ? -20000 : -10000;
    case RowOutcome::Open:
        break;
    }
    const Tile& landed = trial.row(direction)[static_cast<std::size_t>(slot)];
    if (landed.number == 0) {
        // A stuck tile or a waiting mimic only takes room: best where the row is far from 11
        // and has room to spare.
        const int distance = e.sum <= kRowTarget ? kRowTarget - e.sum : e.sum;
        return distance - e.count;
    }
    // Closest to 11 from below; past 11 the row needs negative numbers to come back.
    int rating = e.sum <= kRowTarget ? 50 - (kRowTarget - e.sum) : -e.sum;
    // A slot taken without bringing the row nearer costs room.
    rating -= e.count;
    return rating;
}

int chooseDirection(const BoardState& state) {
    int best = -1;
    int bestRating = kUnplayable;
    for (int d = Up; d <= Left; ++d) {
        const int rating = rateDirection(state, d);
        if (rating > bestRating) {
            bestRating = rating;
            best = d;
        }
    }
    if (best >= 0) return best;
    for (int d = Up; d <= Left; ++d)
        if (!state.isLocked(d)) return d;
    return Up;
}

} // namespace rules
