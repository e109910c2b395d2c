#pragma once
// What a play scene is made for: the goal, the level and the mode. GameApp holds the current
// one; a scene can also be given one directly (tools and tests that need no application).

#include <cstdint>

struct PlaySelection {
    /// Below 0: drawn at random (a level that leaves it unset still gets a playable one).
    int32_t goalType = 0;
    /// Below 1: the goal type's default.
    int32_t goalValue = 0;
    /// The catalogue's time code of panic games.
    int32_t goalTime = 0;
    /// 0-based campaign index; 0..2 are the tutorial levels.
    int32_t levelIndex = 20;
    bool endless = false;
    /// The goal type endless play uses instead of goalType.
    int32_t endlessGoalType = 0;
    bool daily = false;
};
