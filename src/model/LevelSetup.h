#pragma once
// The rules' setup of a campaign level or an endless mode, as the play scene makes it, for the
// players and tools that play the rules without a scene.

#include "model/GoalTypes.h"
#include "model/LevelCatalogue.h"
#include "rules/GameSetup.h"
#include "rules/MoveTimers.h"

namespace LevelSetup {

inline rules::GameSetup forLevel(const LevelStruct& level, int32_t levelIndex) {
    rules::GameSetup setup;
    setup.goalType = level.goalType;
    setup.goalValue = level.goalValue >= 1 ? level.goalValue : GoalTypes::getDefaultGoalValue(level.goalType);
    setup.levelIndex = levelIndex;
    setup.goalTime = rules::panicSecondsFor(level.goalTime);
    return setup;
}

inline rules::GameSetup forEndless(int32_t goalType) {
    rules::GameSetup setup;
    setup.goalType = goalType;
    setup.goalValue = GoalTypes::endlessGoalValue;
    setup.levelIndex = -1;
    setup.endless = true;
    setup.goalTime = rules::panicSecondsFor(0);
    return setup;
}

} // namespace LevelSetup
