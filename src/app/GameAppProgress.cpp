// GameApp: the player level, campaign and endless achievements, and the games-services sign-in.

#include "app/GameApp.h"

#include <algorithm>
#include <cstdint>

#include "daily/DailyCalendar.h"
#include "engine/services/GamesServices.h"
#include "engine/storage/SettingsStore.h"
#include "saved/SavedState.h"

namespace {

struct LevelAchievement {
    int32_t oldLevel; // the player level before the win that earns it
    const char* name;
};

constexpr LevelAchievement levelAchievements[] = {
    {2, "basics"},   {9, "level10"},  {19, "level20"}, {29, "level30"}, {39, "level40"}, {49, "level50"},
    {59, "level60"}, {69, "level70"}, {79, "level80"}, {89, "level90"}, {98, "level99"},
};

struct StoredThreshold {
    int32_t minimum; // the raw stored value (7 × level) that earns it
    const char* name;
};

constexpr StoredThreshold campaignThresholds[] = {
    {21, "basics"},   {70, "level10"},  {140, "level20"}, {210, "level30"},
    {280, "level40"}, {350, "level50"}, {420, "level60"}, {490, "level70"},
    {560, "level80"}, {630, "level90"}, {693, "level99"},
};

struct EndlessAchievements {
    int goalType;
    const char* good;
    const char* great;
    const char* amazing;
};

// In the order they are rechecked.
constexpr EndlessAchievements endlessAchievements[] = {
    {0, "classicGood", "classicGreat", "classicAmazing"},
    {5, "detonatorGood", "detonatorGreat", "detonatorAmazing"},
    {3, "reboundGood", "reboundGreat", "reboundAmazing"},
};

constexpr int32_t goodScoreAbove = 49999;
constexpr int32_t greatScoreAbove = 99999;
constexpr int32_t amazingScoreAbove = 199999;

} // namespace

int GameApp::getSaveFileLevel() const {
    return SavedState::playerLevel();
}

void GameApp::incrementSaveFileLevel() {
    int32_t stored = SavedState::playerLevelValue();
    int32_t oldLevel = SavedState::playerLevel();
    SavedState::setPlayerLevelValue(SavedState::nextPlayerLevelValue(stored));
    for (const LevelAchievement& achievement : levelAchievements) {
        if (achievement.oldLevel == oldLevel) {
            engine::gamesServices().unlockAchievement(achievement.name);
            break;
        }
    }
}

void GameApp::recheckAchievements() {
    engine::GamesServices& services = engine::gamesServices();
    // Each step only when the one before passed. Nothing is remembered: the plug-in is asked
    // again every time, which repairs unlocks that failed earlier.
    int32_t stored = SavedState::playerLevelValue();
    for (const StoredThreshold& threshold : campaignThresholds) {
        if (stored < threshold.minimum) break;
        services.unlockAchievement(threshold.name);
    }
    for (const EndlessAchievements& mode : endlessAchievements) {
        int32_t best = SavedState::bestScore(mode.goalType);
        if (best <= goodScoreAbove) continue;
        services.unlockAchievement(mode.good);
        if (best <= greatScoreAbove) continue;
        services.unlockAchievement(mode.great);
        if (best <= amazingScoreAbove) continue;
        services.unlockAchievement(mode.amazing);
    }
}

void GameApp::playLogin() {
    engine::GamesServices& services = engine::gamesServices();
    services.init();
    services.setListener(this);
    int32_t state = SavedState::signInState();
    if (state == SavedState::signInNeverStarted) {
        // Asked once; if that sign-in does not connect we stop asking at start-up. Services that
        // answer at once write their answer over it, so the store is written once, not twice;
        // for one that answers later, it is on disk before the sign-in waits.
        engine::settingsStore().setInt(SavedState::signInStateKey, SavedState::signInManual);
        services.signIn();
        engine::settingsStore().flush();
    } else if (state == SavedState::signInAutomatic) {
        services.signIn();
    }
}

void GameApp::onConnectionStatusChanged(int status) {
    if (status == engine::gamesServicesConnected) {
        if (SavedState::signInState() != SavedState::signInAutomatic)
            SavedState::setSignInState(SavedState::signInAutomatic);
    } else if (status == engine::gamesServicesDisconnected) {
        SavedState::setSignInState(SavedState::signInManual);
    }
}

// --- The player's records -------------------------------------------------------------------

bool GameApp::isPlayingRecord() const {
    return lifeCycleHooks.playingRecord && lifeCycleHooks.playingRecord();
}

void GameApp::recordClear(bool perfect) {
    if (!isPlayingRecord()) playRecords.countClear(perfect);
}

void GameApp::recordGameEnd(bool won) {
    if (isPlayingRecord()) return;
    playRecords.countGame(PlayRecords::modeOf(isEndlessMode, endlessGoalType, isDailyMode), won);
    if (!isDailyMode || !won) return;
    // The streak the training page shows, worked out without its repair of a broken carry
    // (that write belongs to the page).
    const daily::DailyProgress& progress = dailyProgress;
    const int32_t today = progress.calendarDay >= 1 ? progress.calendarDay - 1 : -1;
    const int64_t run = daily::streakInMonth(progress.monthProgress, today, false);
    if (run > 0)
        playRecords.noteStreak(static_cast<int32_t>(
            std::min<int64_t>(run + std::max<int32_t>(0, SavedState::carriedStreak()), INT32_MAX)));
}
