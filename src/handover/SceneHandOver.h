#pragma once
// How one scene hands over to the next. The play scene and the menus both start each other, so
// neither includes the other: the makers of both scenes are installed here once
// (menus::installSceneMakers, which the front-ends and the test fixtures call), and every path
// that starts a game (level select, endless rows, daily levels, a fresh install, a restart)
// goes through startGameScene().

#include <functional>
#include <memory>

namespace engine {
class Scene;
}

namespace handover {

using SceneFactory = std::function<std::unique_ptr<engine::Scene>()>;

/// How play scenes and title scenes are made from GameApp's current selection.
void installSceneMakers(SceneFactory play, SceneFactory title);

/// Replaces how play scenes are made (tests put a stand-in there); empty goes back to the
/// installed maker.
void setGameSceneFactory(SceneFactory factory);
bool hasGameSceneFactory();

/// Replaces the running scene with a new play scene made from GameApp's current selection.
/// False, with a log line and the running scene kept, when no play scene could be made.
bool startGameScene();
/// Replaces the running scene with a new title (menu) scene.
bool startTitleScene();

} // namespace handover
