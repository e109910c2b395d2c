#include "menus/MenuScenes.h"

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "menus/SplashScene.h"
#include "menus/TitleScene.h"

namespace menus {

void installSceneMakers() {
    handover::installSceneMakers([]() -> std::unique_ptr<engine::Scene> { return GameScene::create(); },
                                 []() -> std::unique_ptr<engine::Scene> {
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
