// The end of a game: freezing the board, the closing sweeps, the results buttons' actions, and
// the note and effect sounds the rules play. The panel itself is ResultsPanel.

#include <algorithm>
#include <string>

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "daily/DailyChallenges.h"
#include "engine/core/Action.h"
#include "engine/core/Random.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/services/GamesServices.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "host/CrossPlat.h"
#include "model/GoalTypes.h"
#include "rules/BoardState.h"
#include "saved/SavedState.h"
#include "tile/GameTile.h"

namespace {

constexpr double kHudFadeSeconds = 0.5;
// Four rows of seven; sweepTile's division and remainder by 7 depend on this.
constexpr int kBoardTiles = 28;
constexpr const char* kCompleteSweepKey = "completeAnim";
constexpr const char* kDetonateSweepKey = "completeAnimDetonate";

// The rating prompt, once per installation, after the seventh level.
constexpr int kRatingPromptLevelIndex = 6;
// Both bounds are above zero, so any value drawn also marks the prompt as used: completeAnim takes
// a stored 0 to mean it has not been shown.
constexpr int kRatingPromptLow = 20000;
constexpr int kRatingPromptHigh = 50000;

} // namespace

GameTile* GameScene::sweepTile(int index) const {
    if (index < 0 || index >= kBoardTiles) return nullptr;
    const Row* rows[4] = {&view_.rowUp, &view_.rowRight, &view_.rowDown, &view_.rowLeft};
    const Row& row = *rows[index / 7];
    const size_t slot = static_cast<size_t>(index % 7);
    return slot < row.size() ? row[slot] : nullptr;
}

void GameScene::gameover(bool success) {
    if (gameEnded()) return;
    setPhase(PlayPhase::Ended);
    // Keys pressed from here until the results are in place were meant for the board.
    if (keyFocus) keyFocus->holdKeysUntilSettled();
    gameWon = success;
    // Usually the rules ended it already (and said how); the tutorial and the results' own
    // paths end it here.
    traceInput(RulesInput::Kind::EndGame, 0, success);
    rules::endGame(board, success);

    // Freeze the board: no timer may fire after this and nothing more is announced.
    timers.stopPanic();
    if (isTimedMoveType()) timers.stopMoveTimer();
    if (isDetonatorType() || isPanicType()) app->stopBGM();
    timers.node->stopActionByTag(TimerDisplay::kCountdownSoundTag);
    if (notifications.label) {
        notifications.label->stopAllActions();
        notifications.label->setVisible(false);
    }

    fadePlayingHud();
    results.buildResultsPanel();
    startClosingEffects();
    app->recordGameEnd(success); // after the results, which mark a daily level done
}

void GameScene::fadePlayingHud() {
    std::vector<engine::Node*> nodes;
    for (engine::Sprite* square : hud_.modeIconSquares)
        nodes.push_back(square);
    for (engine::Sprite* square : hud_.numberSquares)
        nodes.push_back(square);
    for (engine::SkeletonAnimation* toggle : hud_.inGameToggles)
        nodes.push_back(toggle);
    nodes.push_back(view_.centreOutline);
    for (GameTile* tile : {view_.centreTile, view_.nextTile, view_.thirdTile})
        if (tile) nodes.push_back(tile->numberSkeleton);
    for (int direction = Up; direction <= Left; ++direction) {
        nodes.push_back(view_.labelForDirection(direction));
        nodes.push_back(view_.lockIconForDirection(direction));
    }
    nodes.push_back(hud_.levelTab);
    nodes.push_back(hud_.settingsButton);
    for (engine::Node* node : nodes)
        if (node) node->runAction(engine::sequence(engine::fadeOut(kHudFadeSeconds), engine::hide()));
    if (hud_.goalCaption) hud_.goalCaption->runAction(engine::fadeOut(kHudFadeSeconds));
}

void GameScene::startClosingEffects() {
    if (gameWon) {
        sweepIndex = 0;
        schedule([this](float dt) { completeAnim(dt); }, 0.0f, kCompleteSweepKey);
        playFullPerfectSound();
        app->playSfx("levelWin.mp3", false, 1.0f);
        // Only winning the frontier level moves the player on; replays do not.
        if (!isEndlessMode && !isDailyMode && app->getSaveFileLevel() == levelIndex)
            app->incrementSaveFileLevel();
        if (isDailyMode && app->dailyProgress.allCompleted()) {
            // Nothing left today: only quit, centred.
            if (results.resultsNextButton) results.resultsNextButton->setVisible(false);
            if (results.resultsQuitButton)
                results.resultsQuitButton->setPositionX(-0.5f * view_.winSize.width);
        }
        return;
    }
    if (isDetonatorType()) {
        sweepIndex = 0;
        if (view_.centreTile) view_.centreTile->numberSkeleton->setAnimation(0, "detonate", false);
        app->playSfx("detonate.mp3", false, 1.0f);
        schedule([this](float dt) { completeAnimDetonate(dt); }, 0.0f, kDetonateSweepKey);
    }
}

void GameScene::completeAnim(float /*dt*/) {
    const std::string suffix = isPerfectionType() ? "Perfection" : "";
    // One tile completes per call. After index 27 sweepTile returns null, and the code below runs
    // once.
    if (GameTile* tile = sweepTile(sweepIndex)) {
        tile->setComplete(suffix);
        ++sweepIndex;
        return;
    }
    // Unscheduling comes first so the ending is not repeated next frame. The looping animation is
    // then started on all tiles in the same frame, which keeps them in step although the sweep
    // reached them one by one.
    unschedule(kCompleteSweepKey);
    for (int i = 0; i < kBoardTiles; ++i)
        if (GameTile* tile = sweepTile(i)) tile->numberSkeleton->setAnimation(0, "complete" + suffix, true);

    if (levelIndex == kRatingPromptLevelIndex && SavedState::ratingPromptValue() == 0) {
        SavedState::setRatingPromptValue(
            engine::sharedRandom().uniformInt(kRatingPromptLow, kRatingPromptHigh));
        if (app->crossPlat) app->crossPlat->showRatingPopup();
    }
}

void GameScene::completeAnimDetonate(float /*dt*/) {
    GameTile* tile = sweepTile(sweepIndex);
    if (!tile) {
        unschedule(kDetonateSweepKey);
        return;
    }
    // A tile whose number skeleton is hidden is left alone, but it still uses up its frame because
    // the index advances either way.
    if (tile->numberSkeleton->isVisible()) {
        tile->numberSkeleton->stopAllActions();
        // Drops whatever animation was playing, so the detonation does not mix with it.
        tile->numberSkeleton->clearTracks();
        tile->numberSkeleton->setAnimation(0, "detonate", false);
        tile->blankSkeleton->setVisible(true);
    }
    ++sweepIndex;
}

void GameScene::reportLevelStartAnalytics() {
    if (isEndlessMode || !app->crossPlat) return;
    app->crossPlat->levelStart(CrossPlat::levelName(levelIndex));
}

void GameScene::resultsNextPressed() {
    // Index 97 is the last that moves on, to 98; a win at 98 replays it. The choice must be made
    // before restartScene starts the next game.
    if (gameWon && !isEndlessMode && !isDailyMode && levelIndex <= 97) {
        app->selectCampaignLevel(levelIndex + 1);
    } else if (gameWon && isDailyMode) {
        app->selectNextDailyLevel();
    }
    // Anything else plays the same game again.
    restartScene();
}

// --- Sounds --------------------------------------------------------------------------------------

void GameScene::playTileSfx(int note) {
    // Each perfect clear in a streak plays its run of notes two steps higher, up to the highest
    // note there is.
    const int file = std::clamp(note + 2 * board.score.perfectStreak - 2, 1, kHighestNote);
    // At streak 1 the note is unchanged: 5 + 2 - 2 = 5. Streak 3 makes it 9 before the upper limit
    // applies, and note 1 at streak 0 would be -1, which the clamp lifts to 1.
    app->playSfx(std::to_string(file) + ".mp3", false, 1.0f);
}

void GameScene::playStarSfx() {
    app->playSfx("star.mp3", false, 1.0f);
}

void GameScene::playUnlockSound(float /*dt*/) {
    app->playSfx("unlocked.mp3", false, 1.0f);
}

void GameScene::playFullPerfectSound() {
    // The rules counted this run in the streak when the game was won: it ends one note lower
    // when it follows a streak that had begun before it.
    int last[2] = {7, 8};
    if (board.score.lastClearPerfect && board.score.perfectStreak >= 2) {
        last[0] = 6;
        last[1] = 7;
    }
    std::vector<engine::ActionPtr> steps;
    const int notes[7] = {1, 2, 3, 4, 5, last[0], last[1]};
    for (int i = 0; i < 7; ++i) {
        if (i > 0) steps.push_back(engine::delayTime(0.1));
        const int note = notes[i];
        steps.push_back(engine::callFunc([this, note] { playTileSfx(note); }));
    }
    runAction(engine::sequence(std::move(steps)));
}
