#pragma once
// The timers of the timed goal families: the panic countdown of the whole game (ticking in
// tenths of a second) and the per-move timer of detonator and selector games, which burns while
// the player may swipe. Both are state of the board, advanced by elapsed time.

namespace rules {
// Declared only: what names the board need not be rebuilt with it.
struct BoardState;

/// The panic countdown's length: the level's time if it is 1 s or more, else 30 s.
float panicSecondsFor(int goalTime);
/// The per-move timer's length in a timed-move game.
float moveTimerSeconds(int goalType);
/// When the countdown sound starts after play starts (three seconds before the end).
double countdownSoundAfter(const BoardState& state);

enum class PanicTick {
    Ticked,  // a tenth went by
    Stopped, // every row is locked: the countdown stops (the lock-out lost the game already)
    Expired, // reached 0 before the goal: the game is lost
};

/// One tick of the countdown: a tenth of a second off timeLeft, never below 0.
PanicTick tickPanic(BoardState& state);

enum class MoveTimerExpiry {
    Loss,            // detonator: the fuse burned down
    RandomPlacement, // selector: the centre tile goes into a random open row
};

MoveTimerExpiry moveTimerExpiry(int goalType);

struct TimerEvents {
    int ticks = 0;
    bool panicStopped = false;
    bool panicExpired = false;
    bool moveTimerExpired = false;
};

/// Starts the countdown (play starts in a panic game).
void startPanic(BoardState& state);
/// Stops it (the goal was reached, or the game ended).
void stopPanic(BoardState& state);
/// One tenth of the countdown as its clock strikes it: tickPanic, and the countdown stops when
/// every row is locked; running out loses the game (state.ended).
PanicTick strikePanic(BoardState& state);
/// Starts (or restarts) the per-move timer in a timed-move game.
void startMoveTimer(BoardState& state);
void stopMoveTimer(BoardState& state);
/// Lets seconds go by: the countdown ticks every tenth, the move timer burns. Stops at the
/// first expiry, which the caller acts on (a run-out countdown has ended the game already).
TimerEvents advanceTimers(BoardState& state, double seconds);

} // namespace rules
