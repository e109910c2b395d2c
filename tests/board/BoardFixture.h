#pragma once
// Starts a play scene for a chosen goal type and level on the headless game, and drives it with
// swipes and virtual time.

#include <algorithm>
#include <string>
#include <vector>

#include "board/PlayScene.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "support/PlaySceneFixture.h"
#include "tile/GameTile.h"

struct Selection {
    int goalType = 0;
    int levelIndex = 20;
    int goalValue = 0;
    int goalTime = 0;
    bool endless = false;
};

class BoardFixture : public PlaySceneFixture {
protected:
    /// Timing checks step in milliseconds.
    static constexpr double kFine = 0.001;

    PlayScene* startGame(const Selection& selection) {
        app->currentGoalType = selection.goalType;
        app->currentLevelIndex = selection.levelIndex;
        app->currentGoalValue = selection.goalValue;
        app->currentGoalTime = selection.goalTime;
        app->isEndlessMode = selection.endless;
        app->endlessGoalType = selection.goalType;
        app->isDailyMode = false;
        auto made = PlayScene::create();
        EXPECT_NE(made, nullptr);
        PlayScene* raw = made.get();
        engine::Director::get().replaceScene(std::move(made));
        tick();
        // The rules are tested on a live board, without the pre-game panel or intro.
        raw->startPlayAtOnce();
        EXPECT_EQ(runningScene(), raw);
        scene = raw;
        return raw;
    }

    engine::Vec2 swipeStart() const { return {540.0f, 600.0f}; }

    /// A whole swipe in one touch: began, one move far past the threshold, ended.
    void swipe(int direction) {
        beginSwipe(direction);
        touchEnded(swipeStart());
    }
    /// Began and the move that makes the swipe; the finger stays down.
    void beginSwipe(int direction) {
        touchBegan(swipeStart());
        touchMoved(swipeStart() + offsetFor(direction, 400.0f));
    }

    /// Fills a row completely with numbers and marks it locked, as a lock-out leaves it.
    void presetLockedRow(int direction, const std::vector<int>& values) {
        scene->presetRow(direction, values);
        scene->setDirectionLocked(direction, true);
        scene->showUILock(true, scene->probe().view.labelForDirection(direction));
    }

    /// Three rows locked out and the top row one slot from full with a centre 3 that misses 11:
    /// the next swipe up locks the fourth row, and the game is lost.
    void presetOneSwipeFromTheLastLockOut() {
        presetLockedRow(PlayScene::Right, {1, 1, 1, 1, 1, 1, 1});
        presetLockedRow(PlayScene::Down, {2, 2, 2, 2, 2, 2, 2});
        presetLockedRow(PlayScene::Left, {-1, -1, -1, -1, -1, -1, -1});
        scene->presetRow(PlayScene::Up, {1, 1, 1, 1, 1, 1});
        scene->presetCentreTile(PlayScene::PresetTile::Number, 3);
    }

    int countSounds(const std::string& file) const {
        std::vector<std::string> sounds = startedSounds();
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), file));
    }
    /// Virtual times at which file started.
    std::vector<double> soundTimes(const std::string& file) const {
        std::vector<double> times;
        if (auto* headless = audio())
            for (const auto& record : headless->getStartedSounds())
                if (record.file == file) times.push_back(record.time);
        return times;
    }
    void clearSounds() {
        if (auto* headless = audio()) headless->clearRecord();
    }
    double now() const { return engine::Director::get().getTotalTime(); }
};
