#pragma once
// Today's three daily levels: what the training page and the play scene call. The GameApp
// members createNewDailyChallenges, saveDailyProgress, loadDailyLevels and loadDailyCompletions
// are defined in DailyChallenges.cpp.
//
// Slots are numbered 1, 2, 3 as the player sees them; a daily level is a campaign level number
// (catalogue index + 1).

#include <cstdint>

class GameApp;

namespace daily {

/// Level numbers each slot draws from, inclusive.
struct LevelRange {
    int32_t first;
    int32_t last;
};
inline constexpr LevelRange dailyRanges[3] = {{8, 25}, {26, 50}, {51, 75}};

/// The goal type of slot 1..3's daily level, or -1 while it is not known (no level loaded, or
/// a number outside the catalogue). The training page colours its buttons with it.
int32_t dailyGoalType(const GameApp& app, int slot);

/// Sets up the selection to play daily slot 1..3: currentDailySlot, isDailyMode and the
/// campaign selection of its level (goal fields, currentLevelIndex, endless flag cleared).
/// The caller then replaces the running scene by a new play scene. False, with nothing
/// changed, for a slot outside 1..3 or one whose level is not in the catalogue.
bool selectDailySlot(GameApp& app, int slot);

/// Records a won daily game of catalogue index `levelIndex`: every slot holding that level
/// is marked complete, the progress is saved (which marks today complete in the month progress
/// once all three are done). Returns the number of completed slots, 0..3, for the result title.
/// The play scene's game end calls it on success in daily play, with currentLevelIndex.
int completeDailyLevel(GameApp& app, int levelIndex);

/// True when all three daily levels of today are complete.
bool allDailyLevelsCompleted(const GameApp& app);

/// The result panel's "next" in daily play: selects the first slot, in the order 1, 2, 3, not
/// yet complete, or, when all are complete, the current level again (goal fields copied anew).
/// False, with nothing changed, when the level to select is not in the catalogue.
bool selectNextDailyLevel(GameApp& app);

} // namespace daily
