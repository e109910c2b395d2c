// Stand-ins for the scripted tutorial's entry points until the tutorial panel is built. They
// keep the rules playable: wherever the panel would slide in and hand control back, control
// simply comes back.

#include "board/GameScene.h"

void GameScene::showTutorialPanel() {}

void GameScene::checkTuteStatus(bool /*advance*/) {}

void GameScene::initialTutePanelShow() {
    reenableTouchOnly();
}

void GameScene::tutePanelChange() {
    reenableTouchOnly();
}
