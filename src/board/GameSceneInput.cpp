// Where a touch goes when it begins: the on-screen controls first, otherwise it may swipe.

#include "board/GameScene.h"

void GameScene::screenTapped(engine::Vec2 /*location*/) {
    // No control of the scene claims this touch, so it may become a swipe.
    touchConsumed = false;
}
