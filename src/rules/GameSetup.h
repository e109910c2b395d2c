#pragma once
// What a game is before its board exists: the goal and its numbers, and how the queue deals.
// Menus, levels and tools name these without the board.

#include <cstdint>

namespace rules {

/// What a game is: chosen before the board is made and never changed during play.
struct GameSetup {
    int32_t goalType = 0;
    /// Already resolved: the level's value, else the goal type's default; huge in endless play.
    int32_t goalValue = 0;
    /// 0-based campaign index, -1 in endless play.
    int32_t levelIndex = 0;
    bool endless = false;
    /// The panic countdown's length, seconds.
    float goalTime = 30.0f;
    friend bool operator==(const GameSetup&, const GameSetup&) = default;
};

/// How the queue deals: the number range and the percent chances of the special tiles.
struct Chances {
    int minNumber = -3;
    int maxNumber = 5;
    int mimic = 0;
    int stuck = 0;
    int star = 0;
    friend bool operator==(const Chances&, const Chances&) = default;
};

/// The chances a game deals with, by level index (endless games deal every kind).
Chances chancesFor(const GameSetup& setup);

} // namespace rules
