#pragma once
// The board as a value: four rows of seven slots, their lock flags, the three-tile queue, the
// draw counters, the streaks and the goal. Everything the rules decide reads and writes this and
// nothing else, so a game can be copied, compared, replayed and played without a screen.

#include <array>
#include <cstddef>
#include <cstdint>

#include "rules/Direction.h"
#include "rules/GameSetup.h"
#include "rules/MoveStep.h"
#include "rules/Row.h"

namespace rules {

/// The records scoring keeps; all start at 0.
struct Score {
    int goalProgress = 0;
    int lastClearScore = 0;
    int lastClearCount = 0;
    int comboCount = 0;
    int perfectStreak = 0;
    bool lastClearPerfect = false;
    friend bool operator==(const Score&, const Score&) = default;
};

/// The timers' clocks: the countdown's tenths and the per-move fuse. The play scene's actions
/// and the rules-only player both advance them through the rules (MoveTimers.h).
struct Clocks {
    bool panicRunning = false;
    /// Seconds since the countdown's last tenth.
    double sinceTick = 0.0;
    bool moveTimerRunning = false;
    double moveTimerLeft = 0.0;
    friend bool operator==(const Clocks&, const Clocks&) = default;
};

/// The move under way: its row and slot and the step that runs next.
struct PendingMove {
    MoveStep next = MoveStep::None;
    int8_t direction = -1;
    int8_t slot = -1;
    /// The row the clear reopens.
    int8_t unlock = -1;
    friend bool operator==(const PendingMove&, const PendingMove&) = default;
};

struct BoardState {
    GameSetup setup;
    Chances chances;
    std::array<Row, kRowCount> rows{};
    std::array<bool, kRowCount> locked{};
    /// Centre, next, third.
    std::array<Tile, 3> queue{};
    /// Minus the number of consecutive queue draws below 1.
    int nonPositiveRun = 0;
    /// The tile the last placement slid, copied when the queue advanced.
    Tile placed;
    /// Direction of the last swipe that moved or bounced the centre tile; -1 before any.
    int lastDirection = -1;
    Score score;
    /// Remaining panic time, seconds.
    float timeLeft = 30.0f;
    /// The game is over (won or lost); nothing more is scored.
    bool ended = false;
    bool won = false;
    Clocks timers;
    PendingMove move;
    /// Colour theme (0 blue, 1 pink, 2 orange, 3 purple) of each direction's row.
    std::array<int8_t, kRowCount> rowThemes{{0, 1, 2, 3}};

    friend bool operator==(const BoardState&, const BoardState&) = default;

    /// No move is under way: everything the board shows is decided.
    bool settled() const { return move.next == MoveStep::None; }
    Row& row(int direction) { return rows[static_cast<std::size_t>(direction & 3)]; }
    const Row& row(int direction) const { return rows[static_cast<std::size_t>(direction & 3)]; }
    const Tile& centre() const { return queue[0]; }

    /// False for anything but 0..3.
    bool isLocked(int direction) const {
        return direction >= Up && direction <= Left && locked[static_cast<std::size_t>(direction)];
    }
    int unlockedRowCount() const {
        int count = 0;
        for (bool l : locked)
            count += l ? 0 : 1;
        return count;
    }
    bool allRowsLocked() const { return unlockedRowCount() == 0; }
    bool anyRowLocked() const { return unlockedRowCount() < kRowCount; }
    bool isGoalReached() const { return score.goalProgress >= setup.goalValue; }
    /// The goal is reached in a game that can be won (endless games never are).
    bool hasWon() const { return isGoalReached() && !setup.endless; }
};

/// Ends the game once (later calls change nothing): the clocks stop and nothing more scores;
/// a won game counts its closing run of notes in the perfect streak.
void endGame(BoardState& state, bool won);
/// A fresh board for a game: empty rows, nothing locked, an empty queue (deal it next).
BoardState makeBoard(const GameSetup& setup);

} // namespace rules
