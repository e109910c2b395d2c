#pragma once
// A stronger player than the one-move chooser: before each move it plays every open row out in
// short rollouts of the chooser and takes the row whose rollouts end best. The next centre tile
// is already on show, so at two plies each row is weighed by its best follow-up row (both moves
// fixed, the chooser after them) instead of leaving the follow-up to the chooser. At two plies the
// rollouts go where the choice is close: every (row, follow-up) pair gets a few, the better half
// more, and so on down to one (successive halving). In the rollouts the chooser never leaves a
// row unable to make 11 with the numbers the level deals while another row will do. The rollouts deal
// from their own random sources, never the game's, so the player knows no more than the board
// shows; each rollout's source is the same for every candidate row (common random numbers), so
// the rows are compared on the same futures. Only the rules and the random source are used.

#include <cstdint>

#include "engine/core/Random.h"
#include "rules/GameSetup.h"

namespace rules {
struct BoardState;
} // namespace rules

namespace solver {

/// How hard the strong player thinks, and what a decision costs on the game's clock.
struct Strength {
    /// Rollouts per candidate row (per pair of rows at two plies).
    int rollouts = 64;
    /// Moves after the candidate move in each rollout.
    int depth = 10;
    /// Seconds the player spends on each decision; the timers run meanwhile.
    double thinkSeconds = 0.25;
    /// Moves fixed before the chooser takes over: 1 (the candidate row) or 2 (the candidate row
    /// and the best row for the tile after it). Two plies cost four times the rollouts.
    int plies = 2;
    /// At two plies, spread the rollouts by successive halving over the (row, follow-up) pairs
    /// instead of equally; the same number of rollouts in all.
    bool halving = true;
    friend bool operator==(const Strength&, const Strength&) = default;
};

/// The strength the level table and the simulator use unless told otherwise.
inline constexpr Strength kDefaultStrength{};

class StrongPlayer {
public:
    explicit StrongPlayer(Strength strength = kDefaultStrength, uint32_t seed = 1)
        : strength_(strength), seed_(seed) {}

    /// The direction to swipe on a settled board. The same board, seed and decision count give
    /// the same answer.
    int choose(const rules::BoardState& state);

    const Strength& strength() const { return strength_; }

private:
    /// How good a rollout's end is: a win best, then progress to the goal, a loss worst.
    double valueOf(const rules::BoardState& state, int movesUsed) const;
    /// One rollout from state dealt from seed: first, then second where it is playable (-1 for
    /// the chooser), then the chooser.
    double rollout(const rules::BoardState& state, uint32_t seed, int first, int second) const;
    /// The two-ply choice by successive halving over the (row, follow-up) pairs.
    int chooseByHalving(const rules::BoardState& state, uint32_t decision, const int* candidates,
                        int count) const;

    Strength strength_;
    uint32_t seed_;
    uint32_t decisions_ = 0;
};

/// The rollouts' player: the one-move chooser, except that it leaves no open row unable to make
/// 11 with the numbers the level deals while another row will take the tile.
int rolloutChoice(const rules::BoardState& state);

enum class PlayerKind { Greedy, Strong };

/// One whole game as a player plays it: each move costs the thinking time (the timers burning)
/// and then the move's own time on the rules' clock.
struct GameResult {
    bool won = false;
    bool ended = false;
    int moves = 0;
    /// Seconds from the start of play to the end (or the move cap).
    double seconds = 0.0;
    int score = 0;
};

/// Plays a game dealt from dealSeed to its end or to moveCap moves. The strong player's own
/// seed comes from dealSeed too, so a game is repeatable from that one number.
GameResult playGame(const rules::GameSetup& setup, uint32_t dealSeed, PlayerKind kind,
                    const Strength& strength = kDefaultStrength, int moveCap = 2000);

} // namespace solver
