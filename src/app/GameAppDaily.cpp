// Selecting a daily level to play: the daily progress says which level a slot holds, the
// application's selection plays it.

#include "app/GameApp.h"
#include "daily/DailyChallenges.h"
#include "engine/core/Log.h"

bool GameApp::selectDailySlot(int slot) {
    if (!daily::isDailySlot(slot)) {
        engine::log("daily levels: there is no daily slot %d", slot);
        return false;
    }
    int32_t level = dailyProgress.dailyLevels[static_cast<size_t>(slot - 1)];
    if (!selectCampaignLevel(level - 1)) return false;
    dailyProgress.currentDailySlot = slot;
    isDailyMode = true;
    return true;
}

bool GameApp::selectNextDailyLevel() {
    for (int slot = 1; slot <= 3; ++slot) {
        if (!dailyProgress.dailyCompleted[static_cast<size_t>(slot - 1)]) return selectDailySlot(slot);
    }
    return selectCampaignLevel(currentLevelIndex);
}
