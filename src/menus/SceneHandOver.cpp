/*
 * Builds the next scene and gives it to the director, after telling the resume code which kind of
 * scene is coming. Play scenes come from the installed factory when there is one, otherwise from
 * GameScene; title scenes have no such override. If nothing could be built, the running scene
 * stays and the caller gets false.
 */
#include "menus/SceneHandOver.h"

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "menus/SplashScene.h"
#include "menus/TitleScene.h"
#include "resume/GameResume.h"

namespace menus {

namespace {

SceneFactory& gameSceneFactory() {
    static SceneFactory factory;
    return factory;
}

} // namespace

void setGameSceneFactory(SceneFactory factory) {
    gameSceneFactory() = std::move(factory);
}

bool hasGameSceneFactory() {
    return static_cast<bool>(gameSceneFactory());
}

bool startGameScene() {
    // Runs before the scene is made, so the resume code has been told even when making it then
    // fails.
    resume::gameSceneStarting();
    std::unique_ptr<engine::Scene> scene = gameSceneFactory() ? gameSceneFactory()() : GameScene::create();
    if (!scene) {
        engine::log("no play scene could be made; staying on the current scene");
        return false;
    }
    engine::Director::get().replaceScene(std::move(scene));
    return true;
}

bool startTitleScene() {
    resume::titleSceneStarting();
    std::unique_ptr<TitleScene> scene = engine::Node::create<TitleScene>();
    if (!scene) {
        engine::log("the title scene could not be made; staying on the current scene");
        return false;
    }
    engine::Director::get().replaceScene(std::move(scene));
    return true;
}

void installMenuScenes() {
    GameApp::firstSceneFactory = []() -> std::unique_ptr<engine::Scene> {
        return engine::Node::create<SplashScene>();
    };
}

} // namespace menus
