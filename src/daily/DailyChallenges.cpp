#include "daily/DailyChallenges.h"

#include <initializer_list>

#include "daily/DailyProgress.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "saved/SavedState.h"

namespace daily {
namespace {

constexpr int slotCount = 3;

bool isExcluded(int32_t goalType, std::initializer_list<int32_t> excluded) {
    for (int32_t other : excluded)
        if (goalType == other) return true;
    return false;
}

// Draws from the range again while the level's goal type is excluded. A catalogue without any
// allowed level there would redraw for ever: then the first draw stands, with a log line.
int32_t drawLevel(const DailyProgress& progress, LevelRange range, std::initializer_list<int32_t> excluded) {
    bool anyAllowed = false;
    for (int32_t n = range.first; n <= range.last && !anyAllowed; ++n)
        anyAllowed = !isExcluded(progress.goalTypeOfLevel(n), excluded);

    engine::Random& random = engine::sharedRandom();
    int32_t level = random.uniformInt(range.first, range.last);
    if (!anyAllowed) {
        engine::log("daily levels: no level %d..%d has another goal type; keeping level %d", range.first,
                    range.last, level);
        return level;
    }
    while (isExcluded(progress.goalTypeOfLevel(level), excluded))
        level = random.uniformInt(range.first, range.last);
    return level;
}

} // namespace

bool isDailySlot(int slot) {
    return slot >= 1 && slot <= slotCount;
}

int32_t DailyProgress::goalTypeOfLevel(int32_t levelNumber) const {
    if (!catalogue || levelNumber < 1 || static_cast<size_t>(levelNumber) > catalogue->size()) return -1;
    return (*catalogue)[static_cast<size_t>(levelNumber - 1)].goalType;
}

int32_t DailyProgress::goalTypeOf(int slot) const {
    if (!isDailySlot(slot)) return -1;
    return goalTypeOfLevel(dailyLevels[static_cast<size_t>(slot - 1)]);
}

int DailyProgress::completeLevel(int levelIndex) {
    // The same level can sit in two slots only through a damaged store; both count as won.
    for (int slot = 0; slot < slotCount; ++slot)
        if (dailyLevels[static_cast<size_t>(slot)] == levelIndex + 1)
            dailyCompleted[static_cast<size_t>(slot)] = true;
    saveDailyProgress();

    int completed = 0;
    for (bool done : dailyCompleted)
        completed += done ? 1 : 0;
    return completed;
}

bool DailyProgress::allCompleted() const {
    for (bool done : dailyCompleted)
        if (!done) return false;
    return true;
}

void DailyProgress::createNewDailyChallenges() {
    // Three different goal types, so the day asks for three kinds of play. The order of the
    // draws is fixed: a seed reproduces the day's levels.
    int32_t first = drawLevel(*this, dailyRanges[0], {});
    int32_t second = drawLevel(*this, dailyRanges[1], {goalTypeOfLevel(first)});
    int32_t third = drawLevel(*this, dailyRanges[2], {goalTypeOfLevel(first), goalTypeOfLevel(second)});
    dailyLevels = {first, second, third};
    dailyCompleted = {false, false, false};
    saveDailyProgress();
}

void DailyProgress::saveDailyProgress() {
    SavedState::setDailyProgress(dailyLevels, dailyCompleted);
    if (allCompleted()) setCalendarDateCompleted();
}

void DailyProgress::loadDailyLevels() {
    SavedState::DailyProgress progress = SavedState::dailyProgress();
    for (size_t slot = 0; slot < progress.levels.size(); ++slot)
        if (progress.levels[slot]) dailyLevels[slot] = *progress.levels[slot];
}

void DailyProgress::loadDailyCompletions() {
    SavedState::DailyProgress progress = SavedState::dailyProgress();
    for (size_t slot = 0; slot < progress.completed.size(); ++slot)
        if (progress.completed[slot]) dailyCompleted[slot] = *progress.completed[slot];
}

} // namespace daily
