#pragma once
// Starts play scenes the way the menus do (campaign levels, endless modes, daily slots) and
// drives them through their panels and results with taps, swipes and virtual time.

#include <algorithm>
#include <string>
#include <vector>

#include "board/InstructionPanel.h"
#include "board/PlayScene.h"
#include "daily/DailyChallenges.h"
#include "engine/core/Director.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/services/LocalGamesServices.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "menus/MenuScenes.h"
#include "model/GoalTypes.h"
#include "rules/BoardState.h"
#include "saved/SavedState.h"
#include "support/GameFixture.h"
#include "tile/GameTile.h"

class PlayFixture : public GameFixture {
protected:
    void beforeLaunch() override {
        // Texts with a number in them, as a host would give them.
        host.texts["LEVEL_COMPLETE"] = "LEVEL %d COMPLETE";
        host.texts["DAILY_COMPLETE"] = "DAILY %d/3 DONE";
    }

    PlayScene* game() const { return dynamic_cast<PlayScene*>(runningScene()); }

    /// Starts catalogue level `index` as the level select does.
    PlayScene* startLevel(int index) {
        EXPECT_TRUE(app->selectCampaignLevel(index));
        app->isDailyMode = false;
        return startScene();
    }
    PlayScene* startEndless(int goalType) {
        app->isEndlessMode = true;
        app->isDailyMode = false;
        app->endlessGoalType = goalType;
        app->currentGoalType = goalType;
        return startScene();
    }
    PlayScene* startDaily(int slot) {
        EXPECT_TRUE(app->selectDailySlot(slot));
        return startScene();
    }
    PlayScene* startScene() {
        EXPECT_TRUE(handover::startGameScene());
        tick();
        return game();
    }
    /// The player level as stored (7 per level).
    void setPlayerLevel(int level) { SavedState::setPlayerLevelValue(7 * level); }

    /// Centre of a node's box on screen.
    static engine::Vec2 centreOf(const engine::Node* node) {
        engine::Rect box = node->getBoundingBox();
        if (node->getParent()) box = node->getParent()->nodeToWorldTransform().applyToRect(box);
        return engine::Vec2(box.getMidX(), box.getMidY());
    }
    void tapNode(const engine::Node* node) {
        ASSERT_NE(node, nullptr);
        tap(centreOf(node));
    }
    /// Taps START and waits for the intro to hand over.
    void pressStart() {
        PlayScene* s = game();
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->probe().panel.startButton, nullptr);
        tapNode(s->probe().panel.startButton);
        advance(0.2 + 0.1 + 0.155 + 0.35 + 0.05);
        ASSERT_TRUE(s->inputEnabled);
    }
    /// A tap on a skeletal button, and the press effect it runs before acting.
    void pressButton(const engine::Node* node) {
        tapNode(node);
        advance(0.25);
    }
    void swipe(int direction, engine::Vec2 from = {540.0f, 700.0f}) {
        touchBegan(from);
        touchMoved(from + offsetFor(direction, 400.0f));
        touchEnded(from + offsetFor(direction, 400.0f));
    }
    void settle(double limit = 6.0) {
        advanceUntil([this] { return !game() || game()->inputEnabled; }, limit);
    }
    /// Wins the running game by a real clear: a 5 waits in the top row, a 6 comes to the
    /// centre, and the progress is one clear short of the goal.
    void winByClear() {
        PlayScene* s = game();
        ASSERT_NE(s, nullptr);
        s->presetRow(PlayScene::Up, {5});
        s->presetCentreTile(PlayScene::PresetTile::Number, 6);
        s->board.score.goalProgress = std::max(0, s->board.setup.goalValue - 1);
        swipe(PlayScene::Up);
        settle();
        ASSERT_TRUE(s->gameEnded());
    }
    /// Loses the running game by locking its last open row.
    void loseByLockOut() {
        PlayScene* s = game();
        ASSERT_NE(s, nullptr);
        for (int direction : {PlayScene::Right, PlayScene::Down, PlayScene::Left}) {
            s->presetRow(direction, {1, 1, 1, 1, 1, 1, 1});
            s->setDirectionLocked(direction, true);
        }
        s->presetRow(PlayScene::Up, {1, 1, 1, 1, 1, 1});
        s->presetCentreTile(PlayScene::PresetTile::Number, 1);
        swipe(PlayScene::Up);
        advance(1.0);
        ASSERT_TRUE(s->gameEnded());
    }

    /// The text and number arguments of the last host call to `method`.
    std::pair<std::string, int32_t> lastHostArgs(const std::string& method) const {
        std::pair<std::string, int32_t> out{"", -1};
        if (!host.channel) return out;
        for (const engine::HostCall& call : host.channel->calls()) {
            if (call.method != method) continue;
            out = {"", -1};
            for (const engine::HostValue& value : call.args) {
                if (const auto* text = std::get_if<std::string>(&value)) out.first = *text;
                if (const auto* number = std::get_if<int32_t>(&value)) out.second = *number;
            }
        }
        return out;
    }
    std::string skinOf(const engine::SkeletonAnimation* node) const {
        return node ? node->getSkinName() : "";
    }
    int countSounds(const std::string& file) const {
        std::vector<std::string> sounds = startedSounds();
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), file));
    }
    std::vector<std::string> unlockedThisRun() const {
        std::vector<std::string> names;
        for (const engine::GamesServicesCall& call : gamesServices->calls())
            if (call.kind == engine::GamesServicesCall::Kind::UnlockAchievement) names.push_back(call.name);
        return names;
    }
    std::vector<std::pair<std::string, int64_t>> scoresThisRun() const {
        std::vector<std::pair<std::string, int64_t>> scores;
        for (const engine::GamesServicesCall& call : gamesServices->calls())
            if (call.kind == engine::GamesServicesCall::Kind::SubmitScore)
                scores.emplace_back(call.name, call.score);
        return scores;
    }
};
