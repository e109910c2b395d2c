#pragma once
// Goal types: the 21 modes a level can be played under, their names, the families the rules
// test, their colours and default goal values. Every scene reads these from here so that no
// two tables can drift apart. Any int32 is answered: values outside 0..20 are "NO GOAL", belong
// to no family and take the fallback colour.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/Types.h"
#include "rules/GoalFamily.h"

namespace GoalTypes {

/// A level's mode. Plain enumeration: stored and passed as int32 (LevelStruct::goalType).
enum GoalType : int32_t {
    ScoreAttack = 0,
    Survival = 1,
    Perfection = 2,
    Rebound = 3,
    Selector = 4,
    Detonator = 5,
    Compactor = 6,
    Clearance = 7,
    Panic = 8,
    PanicSurvival = 9,
    PanicPerfection = 10,
    PanicClearance = 11,
    PanicRebound = 12,
    PanicDetonator = 13,
    ReboundSurvival = 14,
    ReboundPerfection = 15,
    ReboundClearance = 16,
    ReboundDetonator = 17,
    SurvivalDetonator = 18,
    SurvivalCompactor = 19,
    DetonatorClearance = 20,
};

inline constexpr int32_t goalTypeCount = 21;

/// What a clear adds to the goal progress.
enum class GoalProgress { Points, Tiles, PerfectRows, Rows };

/// Endless play never reaches its goal.
inline constexpr int32_t endlessGoalValue = 999999999;

/// The three endless modes, in the order the endless page lists them.
struct EndlessMode {
    int32_t goalType;
    std::string_view name;
    int32_t assetColourIndex;
};
inline constexpr std::array<EndlessMode, 3> endlessModes{{
    {ScoreAttack, "CLASSIC", 0},
    {Rebound, "REBOUND", 5},
    {Detonator, "DETONATOR", 1},
}};

namespace detail {
using rules::family::inMask;

// The families are the rules' own; these names keep the tables below readable.
inline constexpr uint32_t panicMask = rules::family::panic;
inline constexpr uint32_t reboundMask = rules::family::rebound;
inline constexpr uint32_t selectorMask = rules::family::selector;
inline constexpr uint32_t detonatorMask = rules::family::detonator;
inline constexpr uint32_t compactorMask = rules::family::compactor;
inline constexpr uint32_t clearanceMask = rules::family::clearance;
inline constexpr uint32_t perfectionMask = rules::family::perfection;
inline constexpr uint32_t survivalMask = rules::family::survival;

struct GoalTypeInfo {
    std::string_view menuText;
    // Localisation key the play scene looks up; empty for the mixed types, which show menuText.
    std::string_view localisationKey;
    int32_t defaultGoalValue;
    engine::Color3B colour;
};

inline constexpr engine::Color3B survivalColour{128, 87, 235};
inline constexpr engine::Color3B perfectionColour{252, 220, 3};
inline constexpr engine::Color3B reboundColour{247, 106, 224};
inline constexpr engine::Color3B selectorColour{57, 251, 194};
inline constexpr engine::Color3B detonatorColour{247, 106, 45};
inline constexpr engine::Color3B compactorColour{197, 197, 197};
inline constexpr engine::Color3B clearanceColour{72, 242, 63};
inline constexpr engine::Color3B panicColour{249, 158, 0};
inline constexpr engine::Color3B fallbackColour{191, 120, 237};

inline constexpr std::array<GoalTypeInfo, goalTypeCount> goalTypeInfo{{
    {"SCORE ATTACK", "SCORE_ATTACK", 100000, fallbackColour},
    {"SURVIVAL", "SURVIVAL", 200, survivalColour},
    {"PERFECTION", "PERFECTION", 10, perfectionColour},
    {"REBOUND", "REBOUND", 20000, reboundColour},
    {"SELECTOR", "SELECTOR", 20000, selectorColour},
    {"DETONATOR", "DETONATOR", 20000, detonatorColour},
    {"COMPACTOR", "COMPACTOR", 20000, compactorColour},
    {"CLEARANCE", "CLEARANCE", 20, clearanceColour},
    {"PANIC", "PANIC", 5000, panicColour},
    {"P-SURVIVAL", "", 15, survivalColour},
    {"P-PERFECTION", "", 2, perfectionColour},
    {"P-CLEARANCE", "", 4, clearanceColour},
    {"P-REBOUND", "", 5000, reboundColour},
    {"P-DETONATOR", "", 5000, detonatorColour},
    {"R-SURVIVAL", "", 200, survivalColour},
    {"R-PERFECTION", "", 10, perfectionColour},
    {"R-CLEARANCE", "", 20, clearanceColour},
    {"R-DETONATOR", "", 20000, detonatorColour},
    {"S-DETONATOR", "", 100, survivalColour},
    {"S-COMPACTOR", "", 100, survivalColour},
    {"D-CLEARANCE", "", 10, clearanceColour},
}};

inline constexpr std::array<engine::Color3B, 7> assetColours{{
    {72, 246, 62},
    {251, 159, 0},
    {0, 251, 248},
    {191, 120, 248},
    {249, 218, 3},
    {250, 107, 229},
    {130, 88, 248},
}};
inline constexpr engine::Color3B assetFallbackColour{200, 116, 253};
} // namespace detail

inline constexpr std::string_view noGoalText = "NO GOAL";

/// True for 0..20.
constexpr bool isValidGoalType(int32_t goalType) {
    return goalType >= 0 && goalType < goalTypeCount;
}

// Families. The play scene's members of the same names answer these for its current goal type.
constexpr bool isPanicType(int32_t goalType) {
    return detail::inMask(goalType, detail::panicMask);
}
constexpr bool isReboundType(int32_t goalType) {
    return detail::inMask(goalType, detail::reboundMask);
}
constexpr bool isSelectorType(int32_t goalType) {
    return detail::inMask(goalType, detail::selectorMask);
}
constexpr bool isDetonatorType(int32_t goalType) {
    return detail::inMask(goalType, detail::detonatorMask);
}
constexpr bool isCompactorType(int32_t goalType) {
    return detail::inMask(goalType, detail::compactorMask);
}
constexpr bool isClearanceType(int32_t goalType) {
    return detail::inMask(goalType, detail::clearanceMask);
}
constexpr bool isPerfectionType(int32_t goalType) {
    return detail::inMask(goalType, detail::perfectionMask);
}
constexpr bool isSurvivalType(int32_t goalType) {
    return detail::inMask(goalType, detail::survivalMask);
}

/// A per-move timer runs: the detonator family plus the selector (4, 5, 13, 17, 18, 20).
constexpr bool isTimedMoveType(int32_t goalType) {
    return detail::inMask(goalType, detail::detonatorMask | detail::selectorMask);
}
/// Progress is not points: survival, perfection and clearance families together.
constexpr bool isCountedGoalType(int32_t goalType) {
    return detail::inMask(goalType, detail::survivalMask | detail::perfectionMask | detail::clearanceMask);
}

/// What a clear adds to the progress; Points for values outside 0..20.
constexpr GoalProgress getGoalProgressForGoalType(int32_t goalType) {
    if (isSurvivalType(goalType)) return GoalProgress::Tiles;
    if (isPerfectionType(goalType)) return GoalProgress::PerfectRows;
    if (isClearanceType(goalType)) return GoalProgress::Rows;
    return GoalProgress::Points;
}

/// The default goal value, used when a level supplies none of 1 or more; 0 outside 0..20.
constexpr int32_t getDefaultGoalValue(int32_t goalType) {
    return isValidGoalType(goalType) ? detail::goalTypeInfo[static_cast<size_t>(goalType)].defaultGoalValue
                                     : 0;
}

/// Colour of a goal type, shared by the menus and the play scene.
constexpr engine::Color3B getColourForGoalType(int32_t goalType) {
    return isValidGoalType(goalType) ? detail::goalTypeInfo[static_cast<size_t>(goalType)].colour
                                     : detail::fallbackColour;
}

/// Colour of mode artwork by a small index, taken modulo 7; a negative index gets the fallback.
constexpr engine::Color3B getAssetColour(int32_t index) {
    return index < 0 ? detail::assetFallbackColour : detail::assetColours[static_cast<size_t>(index % 7)];
}

/// The menu's name: a literal, never localised ("SCORE ATTACK" for 0, "NO GOAL" outside 0..20).
constexpr std::string_view getMenuStringForGoalType(int32_t goalType) {
    return isValidGoalType(goalType) ? detail::goalTypeInfo[static_cast<size_t>(goalType)].menuText
                                     : noGoalText;
}

/// The key the play scene localises for 0..8 ("CLASSIC" for 0 in endless play, else
/// "SCORE_ATTACK"); empty for every other value, whose name is a literal.
constexpr std::string_view getLocalisationKeyForGoalType(int32_t goalType, bool isEndlessMode) {
    if (goalType == ScoreAttack && isEndlessMode) return "CLASSIC";
    return isValidGoalType(goalType) ? detail::goalTypeInfo[static_cast<size_t>(goalType)].localisationKey
                                     : std::string_view{};
}

/// Looks a localisation key up (GameApp::getLS in the game).
using Localiser = std::function<std::string(const std::string& key)>;

/// The play scene's name: the localised text for 0..8, the literal for 9..20, "NO GOAL"
/// otherwise. The localiser is only called for 0..8; its answer is returned as it is.
std::string getStringForGoalType(int32_t goalType, bool isEndlessMode, const Localiser& localise);

} // namespace GoalTypes
