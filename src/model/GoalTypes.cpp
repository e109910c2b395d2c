#include "model/GoalTypes.h"

namespace GoalTypes {

std::string getStringForGoalType(int32_t goalType, bool isEndlessMode, const Localiser& localise) {
    const std::string_view key = getLocalisationKeyForGoalType(goalType, isEndlessMode);
    // Mixed types and unknown values have a fixed name.
    if (key.empty()) return std::string(getMenuStringForGoalType(goalType));
    // With no one to ask, fall back to the English names: the keys themselves, bar the underscore.
    if (!localise) return std::string(key == "SCORE_ATTACK" ? getMenuStringForGoalType(goalType) : key);
    return localise(std::string(key));
}

} // namespace GoalTypes
