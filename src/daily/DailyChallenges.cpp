#include "daily/DailyChallenges.h"

#include <initializer_list>

#include "app/GameApp.h"
#include "app/SavedState.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace daily {
namespace {

constexpr int slotCount = 3;

int32_t goalTypeOfLevel(const GameApp& app, int32_t levelNumber) {
    if (levelNumber < 1 || static_cast<size_t>(levelNumber) > app.levels.size()) return -1;
    return app.levels[static_cast<size_t>(levelNumber - 1)].goalType;
}

bool isExcluded(int32_t goalType, std::initializer_list<int32_t> excluded) {
    for (int32_t other : excluded)
        if (goalType == other) return true;
    return false;
}

// Draws from the range again while the level's goal type is excluded. A catalogue without any
// allowed level there would redraw for ever: then the first draw stands, with a log line.
int32_t drawLevel(const GameApp& app, LevelRange range, std::initializer_list<int32_t> excluded) {
    bool anyAllowed = false;
    for (int32_t n = range.first; n <= range.last && !anyAllowed; ++n)
        anyAllowed = !isExcluded(goalTypeOfLevel(app, n), excluded);

    engine::Random& random = engine::sharedRandom();
    int32_t level = random.uniformInt(range.first, range.last);
    if (!anyAllowed) {
        engine::log("daily levels: no level %d..%d has another goal type; keeping level %d", range.first,
                    range.last, level);
        return level;
    }
    while (isExcluded(goalTypeOfLevel(app, level), excluded))
        level = random.uniformInt(range.first, range.last);
    return level;
}

bool isSlot(int slot) {
    return slot >= 1 && slot <= slotCount;
}

} // namespace

int32_t dailyGoalType(const GameApp& app, int slot) {
    if (!isSlot(slot)) return -1;
    return goalTypeOfLevel(app, app.dailyLevels[static_cast<size_t>(slot - 1)]);
}

bool selectDailySlot(GameApp& app, int slot) {
    if (!isSlot(slot)) {
        engine::log("daily levels: there is no daily slot %d", slot);
        return false;
    }
    int32_t level = app.dailyLevels[static_cast<size_t>(slot - 1)];
    if (!app.selectCampaignLevel(level - 1)) return false;
    app.currentDailySlot = slot;
    app.isDailyMode = true;
    return true;
}

int completeDailyLevel(GameApp& app, int levelIndex) {
    // The same level can sit in two slots only through a damaged store; both count as won.
    for (int slot = 0; slot < slotCount; ++slot)
        if (app.dailyLevels[static_cast<size_t>(slot)] == levelIndex + 1)
            app.dailyCompleted[static_cast<size_t>(slot)] = true;
    app.saveDailyProgress();

    int completed = 0;
    for (bool done : app.dailyCompleted)
        completed += done ? 1 : 0;
    return completed;
}

bool allDailyLevelsCompleted(const GameApp& app) {
    for (bool done : app.dailyCompleted)
        if (!done) return false;
    return true;
}

bool selectNextDailyLevel(GameApp& app) {
    for (int slot = 1; slot <= slotCount; ++slot) {
        if (!app.dailyCompleted[static_cast<size_t>(slot - 1)]) return selectDailySlot(app, slot);
    }
    return app.selectCampaignLevel(app.currentLevelIndex);
}

} // namespace daily

void GameApp::createNewDailyChallenges() {
    // Three different goal types, so the day asks for three kinds of play. The order of the
    // draws is fixed: a seed reproduces the day's levels.
    int32_t first = daily::drawLevel(*this, daily::dailyRanges[0], {});
    int32_t second = daily::drawLevel(*this, daily::dailyRanges[1], {daily::goalTypeOfLevel(*this, first)});
    int32_t third =
        daily::drawLevel(*this, daily::dailyRanges[2],
                         {daily::goalTypeOfLevel(*this, first), daily::goalTypeOfLevel(*this, second)});
    dailyLevels = {first, second, third};
    dailyCompleted = {false, false, false};
    saveDailyProgress();
}

void GameApp::saveDailyProgress() {
    SavedState::setDailyProgress(dailyLevels, dailyCompleted);
    if (daily::allDailyLevelsCompleted(*this)) setCalendarDateCompleted();
}

void GameApp::loadDailyLevels() {
    SavedState::DailyProgress progress = SavedState::dailyProgress();
    for (size_t slot = 0; slot < progress.levels.size(); ++slot)
        if (progress.levels[slot]) dailyLevels[slot] = *progress.levels[slot];
}

void GameApp::loadDailyCompletions() {
    SavedState::DailyProgress progress = SavedState::dailyProgress();
    for (size_t slot = 0; slot < progress.completed.size(); ++slot)
        if (progress.completed[slot]) dailyCompleted[slot] = *progress.completed[slot];
}
