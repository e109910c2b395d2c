#pragma once
// The goal-type families the rules test. Any int is answered: values outside 0..20 belong to
// no family, so a corrupt selection plays as a plain score game.

#include <cstdint>
#include <initializer_list>

namespace rules {

inline constexpr int32_t kGoalTypeCount = 21;

namespace family {

constexpr uint32_t maskOf(std::initializer_list<int32_t> goalTypes) {
    uint32_t mask = 0;
    for (int32_t goalType : goalTypes)
        mask |= 1u << goalType;
    return mask;
}
// The range check comes first: shifting by 32 or more, or by a negative count, is undefined.
constexpr bool inMask(int32_t goalType, uint32_t mask) {
    return goalType >= 0 && goalType < kGoalTypeCount && ((mask >> goalType) & 1u) != 0;
}

inline constexpr uint32_t panic = maskOf({8, 9, 10, 11, 12, 13});
inline constexpr uint32_t rebound = maskOf({3, 12, 14, 15, 16, 17});
inline constexpr uint32_t selector = maskOf({4});
inline constexpr uint32_t detonator = maskOf({5, 13, 17, 18, 20});
inline constexpr uint32_t compactor = maskOf({6, 19});
inline constexpr uint32_t clearance = maskOf({7, 11, 16, 20});
inline constexpr uint32_t perfection = maskOf({2, 10, 15});
inline constexpr uint32_t survival = maskOf({1, 9, 14, 18, 19});

} // namespace family

constexpr bool isPanicType(int32_t t) { return family::inMask(t, family::panic); }
constexpr bool isReboundType(int32_t t) { return family::inMask(t, family::rebound); }
constexpr bool isSelectorType(int32_t t) { return family::inMask(t, family::selector); }
constexpr bool isDetonatorType(int32_t t) { return family::inMask(t, family::detonator); }
constexpr bool isCompactorType(int32_t t) { return family::inMask(t, family::compactor); }
constexpr bool isClearanceType(int32_t t) { return family::inMask(t, family::clearance); }
constexpr bool isPerfectionType(int32_t t) { return family::inMask(t, family::perfection); }
constexpr bool isSurvivalType(int32_t t) { return family::inMask(t, family::survival); }
/// A per-move timer runs: the detonator family plus the selector.
constexpr bool isTimedMoveType(int32_t t) { return family::inMask(t, family::detonator | family::selector); }

} // namespace rules
