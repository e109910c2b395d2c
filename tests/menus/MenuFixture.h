#pragma once
// The game launched with the menus installed as its first scenes, and a stand-in play scene
// that records the selection it was started with.

#include <string>
#include <vector>

#include "engine/audio/HeadlessAudio.h"
#include "engine/core/Director.h"
#include "engine/graphics/Sprite.h"
#include "menus/MenuScenes.h"
#include "menus/SplashScene.h"
#include "menus/TitleScene.h"
#include "support/GameFixture.h"

/// What GameApp held when a play scene was asked for.
struct StartedGame {
    int32_t goalType = 0;
    int32_t goalValue = 0;
    int32_t goalTime = 0;
    int32_t levelIndex = 0;
    bool isEndlessMode = false;
    int32_t endlessGoalType = 0;
    bool isDailyMode = false;
};

class MenuFixture : public GameFixture {
protected:
    bool launchInSetUp() const override { return false; }

    void SetUp() override {
        GameFixture::SetUp();
        menus::installMenuScenes();
        handover::setGameSceneFactory([this]() -> std::unique_ptr<engine::Scene> {
            GameApp* current = GameApp::get();
            startedGames.push_back({current->currentGoalType, current->currentGoalValue,
                                    current->currentGoalTime, current->currentLevelIndex,
                                    current->isEndlessMode, current->endlessGoalType, current->isDailyMode});
            auto scene = engine::Node::create<engine::Scene>();
            scene->setSceneTag(SceneTags::game);
            return scene;
        });
    }

    void TearDown() override {
        if (launched) {
            EXPECT_EQ(missingAssets(), 0);
        }
        handover::setGameSceneFactory(nullptr);
        GameApp::firstSceneFactory = nullptr;
        GameFixture::TearDown();
    }

    /// Launches with the player level P already stored (the store keeps 7 × P).
    void start(int playerLevel) {
        store().setInt("oeerf003", 7 * playerLevel);
        launch();
    }

    /// Launches and goes straight to the menu scene, whatever the player level.
    TitleScene* openMenu(int playerLevel) {
        start(playerLevel);
        handover::startTitleScene();
        tick();
        return title();
    }

    TitleScene* title() const { return dynamic_cast<TitleScene*>(runningScene()); }
    int sceneTag() const { return runningScene() ? runningScene()->getSceneTag() : -1; }

    /// Taps the centre of node, then lets a press run to its end.
    void tapNode(const engine::Node* node, double settle = 0.2) {
        tap(node->getParent()->convertToWorldSpace(node->getPosition()));
        advance(settle);
    }

    /// Every sound started since the last call, with its volume.
    std::vector<engine::HeadlessAudioBackend::Record> soundsSince() {
        std::vector<engine::HeadlessAudioBackend::Record> all = audio()->getStartedSounds();
        std::vector<engine::HeadlessAudioBackend::Record> fresh(all.begin() + static_cast<long>(soundsSeen_),
                                                                all.end());
        soundsSeen_ = all.size();
        return fresh;
    }
    /// Button sounds started since the last call that were actually audible.
    int audibleButtonSounds() {
        int n = 0;
        for (const auto& record : soundsSince())
            n += record.file == "button.mp3" && record.volume > 0.0f ? 1 : 0;
        return n;
    }

    static std::string frameOf(const engine::Sprite* sprite) {
        return sprite && sprite->getSpriteFrame() ? sprite->getSpriteFrame()->getName() : std::string();
    }

    std::vector<StartedGame> startedGames;

private:
    size_t soundsSeen_ = 0;
};
