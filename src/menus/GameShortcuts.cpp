/*
 * Puts the selection and the mode flags on the app, then asks the hand-over for a play scene,
 * which is made from whatever the app holds at that moment.
 */
#include "menus/GameShortcuts.h"

#include "app/GameApp.h"
#include "handover/SceneHandOver.h"

namespace menus {

bool startLevel(GameApp& app, int index) {
    if (!app.selectCampaignLevel(index)) return false;
    app.isDailyMode = false;
    return handover::startGameScene();
}

bool startEndless(GameApp& app, int goalType) {
    app.isEndlessMode = true;
    app.isDailyMode = false;
    app.endlessGoalType = goalType;
    return handover::startGameScene();
}

bool startDaily(GameApp& app, int slot) {
    if (!app.selectDailySlot(slot)) return false;
    return handover::startGameScene();
}

} // namespace menus
