#pragma once
// How the menus hand over to other scenes, and how the app's first scene is chosen.
//
// Every menu path that starts a game (level select, endless rows, daily levels, a fresh
// install) goes through startGameScene(), which makes a GameScene unless a factory has been
// installed with setGameSceneFactory (tests put a stand-in there). installMenuScenes() makes
// the splash scene the app's first scene; the front-ends call it once before the app launches.

#include <functional>
#include <memory>

namespace engine {
class Scene;
}

namespace menus {

using SceneFactory = std::function<std::unique_ptr<engine::Scene>()>;

/// Replaces how play scenes are made (empty goes back to GameScene::create). It reads
/// GameApp's selection.
void setGameSceneFactory(SceneFactory factory);
bool hasGameSceneFactory();

/// Replaces the running scene with a new play scene made from GameApp's current selection.
/// False, with a log line and the running scene kept, when no play scene could be made.
bool startGameScene();
/// Replaces the running scene with a new title (menu) scene.
bool startTitleScene();

/// Sets GameApp::firstSceneFactory to make the splash scene.
void installMenuScenes();

} // namespace menus
