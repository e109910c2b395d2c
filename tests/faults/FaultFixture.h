#pragma once
// The whole game on the headless backend with a host or a store that misbehaves, and the player's
// road through it: the level 1 tutorial, the title pages, a campaign level won and left.

#include <string>
#include <utility>
#include <vector>

#include "app/InspectableScene.h"
#include "board/PlayScene.h"
#include "board/TutorialScript.h"
#include "engine/core/Log.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "host/CrossPlat.h"
#include "menus/MenuScenes.h"
#include "menus/TitleScene.h"
#include "support/GameFixture.h"
#include "tile/GameTile.h"

class FaultFixture : public GameFixture {
protected:
    void SetUp() override {
        errorsBefore_ = engine::errorLineCount();
        menus::installMenuScenes();
        GameFixture::SetUp();
    }
    void TearDown() override {
        GameApp::firstSceneFactory = nullptr;
        GameFixture::TearDown();
    }

    PlayScene* play() const { return dynamic_cast<PlayScene*>(runningScene()); }
    TitleScene* title() const { return dynamic_cast<TitleScene*>(runningScene()); }
    int errorLines() const { return engine::errorLineCount() - errorsBefore_; }

    /// Taps the middle of a visible control of the running scene and lets its press run out.
    bool tapControl(const std::string& name, double settle = 0.6) {
        auto* inspectable = dynamic_cast<InspectableScene*>(runningScene());
        if (!inspectable) return false;
        for (const auto& [control, node] : inspectable->tappableControls()) {
            if (control != name || !node) continue;
            bool shown = true;
            for (const engine::Node* n = node; n; n = n->getParent())
                shown = shown && n->isVisible();
            if (!shown) continue;
            engine::Rect box = node->getBoundingBox();
            if (node->getParent()) box = node->getParent()->nodeToWorldTransform().applyToRect(box);
            tap(engine::Vec2(box.getMidX(), box.getMidY()));
            advance(settle);
            return true;
        }
        return false;
    }

    void swipe(int direction) {
        PlayScene* scene = play();
        if (!scene) return;
        const engine::Vec2 start = scene->probe().view.boardCentre;
        const float d = 2.0f * scene->probe().swipeThreshold + 10.0f;
        const engine::Vec2 offsets[4] = {{0, d}, {d, 0}, {0, -d}, {-d, 0}};
        drag(start, start + offsets[direction & 3], 0.1);
    }

    /// Plays the level 1 tutorial to its win: taps on each resting panel, the swipe each swipe
    /// step asks for. False when it did not end within the guard.
    bool playLevelOneTutorial() {
        for (double waited = 0.0; waited < 240.0; waited += 0.1) {
            PlayScene* scene = play();
            if (!scene) return false;
            if (scene->gameEnded()) return scene->probe().gameWon && scene->probe().levelIndex == 0;
            if (scene->inputEnabled) {
                const int step = scene->probe().tutorial.tutorialStep;
                const int direction = step == 4    ? PlayScene::Up
                                      : step == 8  ? PlayScene::Right
                                      : step == 13 ? PlayScene::Left
                                                   : -1;
                if (direction >= 0 && !scene->probe().tutorial.tutorialTapEnabled) {
                    swipe(direction);
                } else if (scene->probe().tutorial.tutorialPanel &&
                           scene->probe().tutorial.tutorialPanel->getTag() == 0) {
                    tap(scene->probe().tutorial.tutorialPanel->getPosition());
                }
            }
            advance(0.1);
        }
        return false;
    }

    /// Starts campaign level `index` with a goal of one clear, presses START and wins it.
    PlayScene* winCampaignLevel(int index) {
        if (!app->selectCampaignLevel(index)) return nullptr;
        app->currentGoalValue = 1;
        app->isDailyMode = false;
        if (!handover::startGameScene()) return nullptr;
        tick();
        PlayScene* scene = play();
        if (!scene) return nullptr;
        advance(0.5);
        tapControl("startButton", 1.5);
        for (int attempt = 0; attempt < 5 && !scene->gameEnded(); ++attempt) {
            const int direction = attempt % 4;
            scene->presetRow(direction, {5, 5});
            scene->presetCentreTile(PlayScene::PresetTile::Number, 1);
            swipe(direction);
            advance(3.0);
        }
        return scene;
    }

    /// Every page of the menus and back, and the training page through the host's date answer
    /// (a host that cannot be asked gives none).
    void visitTitlePages(bool dateAnswered = true) {
        const std::pair<const char*, const char*> pages[] = {{"levelsButton", "levelSelectBackButton"},
                                                             {"optionsButton", "optionsBackButton"},
                                                             {"endlessButton", "endlessBackButton"},
                                                             {"creditsButton", "creditsBackButton"}};
        for (const auto& [open, back] : pages) {
            ASSERT_NE(title(), nullptr);
            tapControl(open);
            if (std::string(open) == "levelsButton") tapControl("pageRightButton");
            if (std::string(open) == "optionsButton") tapControl("musicRow");
            EXPECT_NE(title()->visiblePageName(), "title") << open;
            tapControl(back);
            EXPECT_EQ(title()->visiblePageName(), "title") << back;
        }
        tapControl("dailyButton");
        if (dateAnswered)
            Java_com_duzezorizovareru_numbrel_AppActivity_passCalendarDate(nullptr, nullptr, 2024, 3, 14);
        advance(0.5);
        ASSERT_NE(title(), nullptr);
        EXPECT_EQ(title()->visiblePageName(), dateAnswered ? "training" : "title");
        tapControl("calendarButton");
        tapControl("calendarButton");
        tapControl("trainingBackButton");
        pressBack(); // the quit question on the title page
        advance(0.5);
    }

private:
    int errorsBefore_ = 0;
};
