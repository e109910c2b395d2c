#pragma once
// The first scene of every run: the moving background, the frame of squares and the splash
// logo for 1.5 s, then the menus, or level 1 straight away on a fresh install.

#include "engine/core/Node.h"
#include "engine/core/Types.h"
#include "scenery/AnimatedBackground.h"

class GameApp;

namespace engine {
class Sprite;
}

class SplashScene : public engine::Scene {
public:
    /// Seconds the splash stays before the hand-over.
    static constexpr float handOverDelay = 1.5f;

    bool init() override;
    /// The hand-over: asks the host for its level path, then opens the menus when the player
    /// has completed a level, else level 1. Runs once, handOverDelay after set-up.
    void changeSceneGame(float dt);
    /// The title, or the first tutorial level on a fresh install.
    static void handOverAsUsual();

    GameApp* app = nullptr;
    engine::Size winSize;
    scenery::AnimatedBackground background;
    engine::Sprite* splashLogo = nullptr;
};
