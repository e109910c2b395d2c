// The single modes a goal type combines and the art and texts of each mode.

#include "board/GoalModes.h"

#include "model/GoalTypes.h"

namespace goalmodes {
namespace {

struct ModeArt {
    const char* panelIcon;
    const char* hudIcon;
    const char* textKey;
};
// Indexed by mode number, so the order of the entries is their meaning: kModeArt[3] is rebound.
// Moving an entry would give modes each other's icons and texts.
constexpr ModeArt kModeArt[9] = {
    {"MODEICONscoreAttack.png", "UIMODEICONscoreAttack.png", "TUTE_SCOREATTACK"},
    {"MODEICONsurvival.png", "UIMODEICONsurvival.png", "TUTE_SURVIVAL"},
    {"MODEICONperfection.png", "UIMODEICONperfection.png", "TUTE_PERFECTION"},
    {"MODEICONrebound.png", "UIMODEICONrebound.png", "TUTE_REBOUND"},
    {"MODEICONselector.png", "UIMODEICONselector.png", "TUTE_SELECTOR"},
    {"MODEICONdetonator.png", "UIMODEICONdetonator.png", "TUTE_DETONATOR"},
    {"MODEICONcompactor.png", "UIMODEICONcompactor.png", "TUTE_COMPACTOR"},
    {"MODEICONclearance.png", "UIMODEICONclearance.png", "TUTE_CLEARANCE"},
    {"MODEICONpanic.png", "UIMODEICONpanic.png", "TUTE_PANIC"},
};

} // namespace

// Guards every lookup in kModeArt; the upper bound 8 has to stay the array's last index.
bool isMode(int mode) {
    return mode >= 0 && mode <= 8;
}

// A single mode comes back as itself with -1 beside it, so 3 gives {3, -1}, while PanicRebound
// gives {8, 3}. The single check runs first, so a combined goal type must have a value above 8 to
// reach the switch. Anything unknown gives {-1, -1}.
std::pair<int, int> modesForGoalType(int goalType) {
    if (isMode(goalType)) return {goalType, -1};
    switch (goalType) {
    case GoalTypes::PanicSurvival:
        return {8, 1};
    case GoalTypes::PanicPerfection:
        return {8, 2};
    case GoalTypes::PanicClearance:
        return {8, 7};
    case GoalTypes::PanicRebound:
        return {8, 3};
    case GoalTypes::PanicDetonator:
        return {8, 5};
    case GoalTypes::ReboundSurvival:
        return {3, 1};
    case GoalTypes::ReboundPerfection:
        return {3, 2};
    case GoalTypes::ReboundClearance:
        return {3, 7};
    case GoalTypes::ReboundDetonator:
        return {3, 5};
    case GoalTypes::SurvivalDetonator:
        return {1, 5};
    case GoalTypes::SurvivalCompactor:
        return {1, 6};
    case GoalTypes::DetonatorClearance:
        return {5, 7};
    default:
        return {-1, -1};
    }
}

// The -1 that modesForGoalType uses for a missing mode can be passed straight in, because the
// range is checked before the array is read.
std::string modeIconTexture(int mode) {
    return isMode(mode) ? kModeArt[mode].panelIcon : "";
}

// Points at a string literal, so the caller may keep it and must not free it.
const char* instructionKey(int mode) {
    return isMode(mode) ? kModeArt[mode].textKey : "";
}

std::string hudIconTexture(int mode) {
    return isMode(mode) ? kModeArt[mode].hudIcon : "";
}

} // namespace goalmodes
