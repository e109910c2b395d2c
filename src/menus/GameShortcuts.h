#pragma once
// Starting a game straight from a script, as the menus would: a level, an endless row or a daily
// slot is selected on the app and the play scene replaces whatever is running. The window's
// automation and the simulator share these so that a shortcut means the same in both.

class GameApp;

namespace menus {

/// Campaign level `index` (0-based), outside daily play. False, with a log line, when the
/// catalogue has no such level or no play scene could be made.
bool startLevel(GameApp& app, int index);
/// An endless game of goal type `goalType`.
bool startEndless(GameApp& app, int goalType);
/// Daily slot 1..3, the level the day's draw put there. False, with a log line, for another slot.
bool startDaily(GameApp& app, int slot);

} // namespace menus
