#pragma once
// Starts campaign levels on the headless game and drives the tutorial panel with taps and swipes.

#include <string>
#include <vector>

#include "board/PlayScene.h"
#include "board/TutorialScript.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "support/PlaySceneFixture.h"
#include "tile/GameTile.h"

class TutorialFixture : public PlaySceneFixture {
protected:
    /// Starts catalogue level `index` as the level menu would.
    PlayScene* startLevel(int index) {
        EXPECT_TRUE(app->selectCampaignLevel(index));
        app->isDailyMode = false;
        auto made = PlayScene::create();
        EXPECT_NE(made, nullptr);
        PlayScene* raw = made.get();
        engine::Director::get().replaceScene(std::move(made));
        tick();
        scene = raw;
        return raw;
    }

    /// The running play scene (a restart replaces it).
    PlayScene* currentScene() { return dynamic_cast<PlayScene*>(runningScene()); }

    bool panelShowing() const {
        return scene->probe().tutorial.tutorialOverlay &&
               scene->probe().tutorial.tutorialOverlay->isVisible() && scene->probe().tutorial.tutorialPanel;
    }
    /// Advances until the panel rests where it takes taps (at most `limit` seconds).
    void waitForRestingPanel(double limit = 5.0) {
        double waited = 0.0;
        while (!(panelShowing() && scene->probe().tutorial.tutorialPanel->getTag() == 0 &&
                 scene->inputEnabled) &&
               waited < limit) {
            advance(0.05);
            waited += 0.05;
        }
        ASSERT_TRUE(panelShowing()) << "no tutorial panel after " << limit << " s";
    }

    /// A tap in the middle of the panel (anywhere on the board would do).
    void tapPanel() { tap(panelPoint()); }
    engine::Vec2 panelPoint() const {
        if (!scene->probe().tutorial.tutorialPanel) return {540.0f, 960.0f};
        return scene->probe().tutorial.tutorialPanel->getPosition();
    }
    /// Taps on to the next step and waits until its panel rests.
    void nextStep() {
        const int before = scene->probe().tutorial.tutorialStep;
        tapPanel();
        advance(0.3);
        EXPECT_NE(scene->probe().tutorial.tutorialStep, before) << "the tap did not move the tutorial on";
        if (panelShowing()) waitForRestingPanel();
    }
    /// Taps on until the tutorial shows `step`.
    void tapUntilStep(int step) {
        for (int guard = 0; guard < 40 && scene->probe().tutorial.tutorialStep != step; ++guard)
            nextStep();
        ASSERT_EQ(scene->probe().tutorial.tutorialStep, step);
    }

    engine::Vec2 swipeStart() const { return {540.0f, 500.0f}; }
    void swipe(int direction) {
        const engine::Vec2 start = swipeStart();
        const engine::Vec2 end = start + offsetFor(direction, 400.0f);
        touchBegan(start);
        touchMoved(end);
        touchEnded(end);
    }
    /// Range tiles currently inside the panel text.
    size_t rangeTileCount() const {
        return scene->probe().tutorial.tutorialLabel
                   ? scene->probe().tutorial.tutorialLabel->getChildrenCount()
                   : 0;
    }
    std::string panelText() const {
        return scene->probe().tutorial.tutorialLabel ? scene->probe().tutorial.tutorialLabel->getString()
                                                     : "";
    }
};
