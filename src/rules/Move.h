#pragma once
// One move, decided once. A swipe (or a fuse running out) starts a move; then each step runs
// when the previous one's delay has passed, changes the board and says what happened, which
// step follows and after how long. The play scene waits those delays with its actions and shows
// each step; the rules-only player runs them back to back on its own clock. Neither decides
// anything else, so both reach the same board.

#include "engine/core/Random.h"
#include "rules/MoveStep.h"
#include "rules/MoveTimers.h"
#include "rules/Placement.h"
#include "rules/RowClear.h"

namespace rules {
// Declared only: what names the board need not be rebuilt with it.
struct BoardState;

/// What a swipe (or a placement the rules made themselves) did at once.
struct MoveStart {
    enum class Kind {
        Ignored,   // the game is over or a move is under way
        Bounced,   // rebound: the tile goes out and back, nothing else changes
        Filtered,  // the tutorial takes another direction now (lastDirection is still set)
        Refused,   // a locked row has no slot: it shows its lock again
        LockedOut, // an open row with no slot (an unlock that found only stuck tiles) locks out
        Slides,    // the centre tile slides out: a move is under way
    };
    Kind kind = Kind::Ignored;
    int direction = -1;
    int slot = -1;
    /// LockedOut: the lock-out, as an evaluation would report it.
    Evaluation lockOut;
    /// When the first step runs (Slides).
    double nextAfter = 0.0;
};

/// A swipe by the player. allowed false: the tutorial takes another direction just now.
MoveStart beginSwipe(BoardState& state, int direction, bool allowed = true);
/// A placement into direction's row without a swipe (lastDirection is kept).
MoveStart beginPlacement(BoardState& state, int direction);

/// The per-move timer ran out: a detonator loses the game, a selector places the centre tile
/// in a random open row (the one draw here).
struct Expiry {
    MoveTimerExpiry kind = MoveTimerExpiry::Loss;
    bool lost = false;
    MoveStart placement;
};
Expiry expireMoveTimer(BoardState& state, engine::Random& random);

/// What one step did. Only the part of the step that ran is filled in.
struct StepOutcome {
    MoveStep step = MoveStep::None;
    int direction = -1;
    /// Advance: the tile that slid.
    Tile slid;
    Placement placement;
    Evaluation evaluation;
    StarConversion stars;
    ClearOutcome clear;
    UnlockOutcome unlock;
    MoveEnd end;
    /// The step ended the game (state.won says how).
    bool ended = false;
    /// The step that follows and when; None: the move is over.
    MoveStep next = MoveStep::None;
    double nextAfter = 0.0;
};

/// Runs the pending step of the move under way; nothing (step None) when the board is settled.
StepOutcome runMoveStep(BoardState& state, engine::Random& random);

/// The step names, for logs and test messages.
const char* stepName(MoveStep step);

} // namespace rules
