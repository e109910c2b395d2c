#pragma once
// The scenes the menus make: the play and title scenes handed to handover, and the splash scene
// as the app's first scene.

#include "handover/SceneHandOver.h"

namespace menus {

/// Installs the makers of the play scene (PlayScene::create) and the title scene.
void installSceneMakers();

/// installSceneMakers, and the splash scene as GameApp::firstSceneFactory; the front-ends call
/// it once before the app launches.
void installMenuScenes();

} // namespace menus
