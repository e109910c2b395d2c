#pragma once
// The delays of a move, seconds. They are part of the rules: a move's steps happen at these
// times and the player gets control back only when the last has run.

namespace rules::timing {

// The centre tile slides out, then the queue moves up and the slot takes the tile.
inline constexpr double kSlide = 0.175;
inline constexpr double kQueueMove = 0.1;
inline constexpr double kBounce = 0.175;
// A mimic plays its copy animation after a moment, takes the copied value a little later, and
// the row is evaluated once both have happened.
inline constexpr double kMimicAnimation = 0.25;
inline constexpr double kMimicCopy = 0.1333;
inline constexpr double kMimicWait = 0.4166667;
// A row that reached 11 (or turned to stars) clears after this.
inline constexpr double kClearDelay = 0.3333;
inline constexpr double kStarStep = 0.05;
inline constexpr double kStarTail = 0.2;
inline constexpr double kLockAnimation = 0.5;

// A perfect clear removes its tiles one after another; an ordinary one all at once.
inline constexpr double kPerfectStep = 0.05;
inline constexpr double kTagDelay = 1.0 / 3.0;
inline constexpr double kEmptyDelay = 0.6;
inline constexpr double kControlTail = 0.5;

// An unlocked row's tiles play "place" after a third of a second and are emptied half a
// second later; in most games the player gets control back at that same moment.
inline constexpr double kUnlockPlace = 1.0 / 3.0;
inline constexpr double kUnlockEmpty = 0.5;
inline constexpr double kUnlockSound = 0.1;
inline constexpr double kGoalReachedUnlockWait = 75.0 / 30.0;

// Timers.
inline constexpr double kPanicTick = 0.1;
inline constexpr double kCountdownSoundLead = 3.0;
inline constexpr float kMoveTimerSeconds = 3.1f;

} // namespace rules::timing
