#pragma once
// Today's three daily levels: the ranges they are drawn from. DailyProgress keeps them
// (DailyChallenges.cpp defines its level operations); GameApp selects one to play.
//
// Slots are numbered 1, 2, 3 as the player sees them; a daily level is a campaign level number
// (catalogue index + 1).

#include <cstdint>

namespace daily {

/// Level numbers each slot draws from, inclusive.
struct LevelRange {
    int32_t first;
    int32_t last;
};
inline constexpr LevelRange dailyRanges[3] = {{8, 25}, {26, 50}, {51, 75}};

/// Slots 1..3.
bool isDailySlot(int slot);

} // namespace daily
