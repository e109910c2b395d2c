#include "menus/MenuScenes.h"

#include "app/GameApp.h"
#include "board/PlayScene.h"
#include "menus/SplashScene.h"
#include "menus/TitleScene.h"
#include "resume/GameResume.h"

namespace menus {

void installSceneMakers() {
    // A game in progress follows the application's life through the resume file.
    GameApp::lifeCycleHooks.launched = [](const std::string& folder) { resume::atLaunch(folder); };
    GameApp::lifeCycleHooks.enteredBackground = [] { resume::enteredBackground(); };
    GameApp::lifeCycleHooks.willEnterForeground = [] { resume::willEnterForeground(); };
    GameApp::lifeCycleHooks.holding = [] { return resume::isHolding(); };
    GameApp::lifeCycleHooks.dateAnswered = [](int year, int month, int day) {
        resume::dateAnswered(year, month, day);
    };
    GameApp::lifeCycleHooks.dateFailed = [] { resume::dateFailed(); };
    GameApp::lifeCycleHooks.musicEnded = [] { return resume::musicEnded(); };
    GameApp::lifeCycleHooks.playingRecord = [] { return resume::isPlayingRecord(); };
    // The resume file follows which game is on: a new play scene starts a game's record, the
    // menus end it.
    handover::installSceneMakers(
        []() -> std::unique_ptr<engine::Scene> {
            resume::gameSceneStarting();
            return PlayScene::create();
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
