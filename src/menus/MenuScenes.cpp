#include "menus/MenuScenes.h"

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "menus/SplashScene.h"
#include "menus/TitleScene.h"
#include "resume/GameResume.h"

namespace menus {

void installSceneMakers() {
    // The resume file follows which game is on: a new play scene starts a game's record, the
    // menus end it.
    handover::installSceneMakers(
        []() -> std::unique_ptr<engine::Scene> {
            resume::gameSceneStarting();
            return GameScene::create();
        },
        []() -> std::unique_ptr<engine::Scene> {
            resume::titleSceneStarting();
            return engine::Node::create<TitleScene>();
        });
}

void installMenuScenes() {
    installSceneMakers();
    GameApp::firstSceneFactory = []() -> std::unique_ptr<engine::Scene> {
        return engine::Node::create<SplashScene>();
    };
}

} // namespace menus
