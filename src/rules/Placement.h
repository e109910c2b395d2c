#pragma once
// A swipe's placement and what it does to its row: the bounce of rebound games, the slot the
// tile lands in, mimic resolution, the evaluation (open, clear, star, lock-out) and the end of
// the move. Each operation changes the board at once and returns what happened, with the
// delays at which the scene shows it.

#include <array>

#include "rules/Notification.h"
#include "rules/Row.h"

namespace rules {
// Declared only: what names the board need not be rebuilt with it.
struct BoardState;

/// In a rebound game a repeated direction bounces, unless it is the only open row.
bool isBounce(const BoardState& state, int direction);

/// A mimic that takes a value: after timing::kMimicAnimation both it and its source play the
/// mimic animation, after a further timing::kMimicCopy it shows result.
struct MimicCopy {
    int slot = 0;
    int source = 0;
    Tile result;
};

struct Placement {
    int direction = 0;
    int slot = -1;
    /// What the slot shows as the tile lands (a mimic before it resolves).
    Tile landed;
    /// The landed tile is a mimic copying the slot before it.
    bool landedCopies = false;
    /// Earlier unresolved mimics of the row copying the landed tile (and the landed mimic's own
    /// copy first, when landedCopies).
    std::array<MimicCopy, kRowCapacity> copies{};
    int copyCount = 0;
    /// When the row is evaluated, after the landing.
    double evaluateAfter = 0.0;
};

/// Lands state.placed (the tile the queue advance slid) in slot of direction's row and
/// resolves mimics. The slot must be free.
Placement placeTile(BoardState& state, int direction, int slot);

enum class RowOutcome {
    Open,    // the move is over
    Stars,   // a star landed: the row turns to stars, then clears
    Clear,   // the row adds up to 11
    LockOut, // full without 11
};

struct Evaluation {
    RowOutcome outcome = RowOutcome::Open;
    int sum = 0;
    int count = 0;
    /// A lock-out locked the last open row.
    bool allLocked = false;
    /// The lock-out lost the game (the tutorial's locked-up board is explained instead).
    bool lost = false;
    Notifications notes;
};

/// Reads the row after a placement and decides what follows; a lock-out sets the lock flag.
Evaluation evaluateRow(BoardState& state, int direction);

/// A swipe into a row with no free slot. A locked row only refuses it (Open, nothing changes).
/// An open row can be full too: unlocking a row of seven stuck tiles leaves no slot to empty.
/// Such a row locks out now, as if its last tile had just landed, so a board whose other rows
/// are locked still ends.
Evaluation refuseFullRow(BoardState& state, int direction);

struct StarConversion {
    /// The slots that turn, in order; the k-th (from 0) turns after k times timing::kStarStep.
    std::array<int, kRowCapacity> slots{};
    int count = 0;
    /// When the row clears.
    double clearAfter = 0.0;
};

/// Every occupied slot of the row becomes a star, from the last slot back.
StarConversion convertToStars(BoardState& state, int direction);

struct MoveEnd {
    /// The goal was reached: the game is won now.
    bool won = false;
    /// The per-move timer starts again.
    bool restartMoveTimer = false;
};

MoveEnd endMove(const BoardState& state);

/// The row whose tiles show the rebound mark (a swipe there would bounce); -1 for none or
/// outside rebound games.
int reboundMarkedRow(const BoardState& state);

} // namespace rules
