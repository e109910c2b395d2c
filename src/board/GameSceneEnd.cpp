// The end of a game: freezing the board, the results panel and what the game achieved, the
// closing sweeps, the results buttons, and the note and effect sounds the rules play.

#include <algorithm>
#include <string>

#include "app/GameApp.h"
#include "app/SavedState.h"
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
#include "tile/GameTile.h"

namespace {

constexpr const char* kAtlas = "spine.atlas";
constexpr const char* kShadowFont = "11FontShadow.fnt";
constexpr const char* kPlainFont = "11FontNoShadow.fnt";

constexpr double kHudFadeSeconds = 0.5;
// Results elements slide in this long after the game ends.
constexpr double kSlideDelay = 0.5;
constexpr double kSlideSeconds = 0.2;
constexpr float kSlideSkew = 10.0f;
constexpr float kTitleFitOfWindow = 0.9f;
constexpr float kResultsMultiColourPeriod = 0.5f;
constexpr engine::Color3B kRed{255, 0, 0};

constexpr int kBoardTiles = 28;
constexpr const char* kCompleteSweepKey = "completeAnim";
constexpr const char* kDetonateSweepKey = "completeAnimDetonate";

// Endless scores that earn a mode's achievements, in the order they are earned.
constexpr int kGoodScore = 50000;
constexpr int kGreatScore = 100000;
constexpr int kAmazingScore = 200000;

// The rating prompt, once per installation, after the seventh level.
constexpr int kRatingPromptLevelIndex = 6;
constexpr int kRatingPromptLow = 20000;
constexpr int kRatingPromptHigh = 50000;

float ratio(float numerator, float denominator) {
    return denominator > 0.0f ? numerator / denominator : 1.0f;
}

struct EndlessBoard {
    int bestType; // goal type whose best score is stored
    const char* leaderboard;
    const char* good;
    const char* great;
    const char* amazing;
};

EndlessBoard endlessBoardFor(int endlessGoalType) {
    if (endlessGoalType == GoalTypes::Detonator)
        return {GoalTypes::Detonator, "detonator", "detonatorGood", "detonatorGreat", "detonatorAmazing"};
    if (endlessGoalType == GoalTypes::Rebound)
        return {GoalTypes::Rebound, "rebound", "reboundGood", "reboundGreat", "reboundAmazing"};
    return {GoalTypes::ScoreAttack, "classic", "classicGood", "classicGreat", "classicAmazing"};
}

} // namespace

GameTile* GameScene::sweepTile(int index) const {
    if (index < 0 || index >= kBoardTiles) return nullptr;
    const Row* rows[4] = {&rowUp, &rowRight, &rowDown, &rowLeft};
    const Row& row = *rows[index / 7];
    const size_t slot = static_cast<size_t>(index % 7);
    return slot < row.size() ? row[slot] : nullptr;
}

void GameScene::gameover(bool success) {
    if (gameEnded()) return;
    setPhase(PlayPhase::Ended);
    gameWon = success;
    board.ended = true;
    board.won = success;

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
    buildResultsPanel();
    startClosingEffects();
}

void GameScene::fadePlayingHud() {
    std::vector<engine::Node*> nodes;
    for (engine::Sprite* square : modeIconSquares)
        nodes.push_back(square);
    for (engine::Sprite* square : numberSquares)
        nodes.push_back(square);
    for (engine::SkeletonAnimation* toggle : inGameToggles)
        nodes.push_back(toggle);
    nodes.push_back(centreOutline);
    for (GameTile* tile : {centreTile, nextTile, thirdTile})
        if (tile) nodes.push_back(tile->numberSkeleton);
    for (int direction = Up; direction <= Left; ++direction) {
        nodes.push_back(labelForDirection(direction));
        nodes.push_back(lockIconForDirection(direction));
    }
    nodes.push_back(levelTab);
    nodes.push_back(settingsButton);
    for (engine::Node* node : nodes)
        if (node) node->runAction(engine::sequence(engine::fadeOut(kHudFadeSeconds), engine::hide()));
    if (goalCaption) goalCaption->runAction(engine::fadeOut(kHudFadeSeconds));
}

void GameScene::gameoverUIMovement(engine::Node* node) {
    if (!node) return;
    node->setSkewX(-kSlideSkew);
    node->runAction(engine::sequence(engine::delayTime(0.2), engine::skewTo(0.15, kSlideSkew, 0.0f),
                                     engine::skewTo(0.1, 0.0f, 0.0f)));
    node->runAction(engine::moveTo(kSlideSeconds, node->getPosition() + engine::Vec2(winSize.width, 0.0f)));
}

void GameScene::buildResultsPanel() {
    const float w = winSize.width;
    const float x0 = -0.5f * w;
    const engine::Vec2 c = boardCentre;
    const float tileW = tileSize.width;
    const float tileH = tileSize.height;
    auto slideLater = [this](engine::Node* node) {
        if (!node) return;
        node->runAction(engine::sequence(engine::delayTime(kSlideDelay),
                                         engine::callFunc([this, node] { gameoverUIMovement(node); })));
    };

    if (isEndlessMode) {
        // The best score: a caption on a tab, the number below.
        auto caption = app->createLabel(kShadowFont, app->getLS("BEST"));
        caption->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        if (goalCaption) caption->setScale(goalCaption->getScaleX(), goalCaption->getScaleY());
        const float firstY = c.y - 0.25f * tileH;
        caption->setPosition(x0, firstY);
        bestCaption = addChild(std::move(caption), 1);
        const float captionHeight = bestCaption->getBoundingBox().size.height;

        auto tab = engine::Sprite::createWithSpriteFrameName("tabRectangle.png");
        if (progressTab) tab->setScale(progressTab->getScaleX(), progressTab->getScaleY());
        tab->setColor(levelTabColour);
        tab->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        tab->setPosition(x0, firstY - 0.1f * captionHeight);
        bestTab = addChild(std::move(tab));
        bestCaption->setPositionY(bestTab->getPositionY() + 0.5f * bestTab->getBoundingBox().size.height);

        auto value = engine::Label::createWithBMFont(kPlainFont, "000000", engine::TextHAlignment::Center);
        value->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        float progressHeight = 0.0f;
        if (progressLabel) {
            value->setScale(progressLabel->getScaleX(), progressLabel->getScaleY());
            value->setColor(progressLabel->getColor());
            progressHeight = progressLabel->getBoundingBox().size.height;
        }
        value->setPosition(x0, firstY - progressHeight);
        bestValueLabel = addChild(std::move(value));
    }

    auto makeButton = [&](const char* skin, float x, float y) {
        auto button = engine::SkeletonAnimation::createWithBinaryFile("pauseButtons.skel", kAtlas, 1.0f);
        button->setSkin(skin);
        button->setSlotsToSetupPose();
        button->update(0.0f);
        button->setScale(ratio(1.5f * tileW, button->getBoundingBox().size.width));
        button->setPosition(x, y);
        return addChild(std::move(button));
    };
    const float buttonY = c.y - 2.95f * tileH;
    resultsQuitButton = makeButton("quit", c.x - 1.95f * tileW - w, buttonY);
    const bool offerNext = gameWon && !isEndlessMode && (levelIndex < 98 || isDailyMode);
    resultsNextButton = makeButton(offerNext ? "next" : "restart", c.x + 1.95f * tileW - w, buttonY);
    slideLater(resultsQuitButton);
    slideLater(resultsNextButton);

    auto title = app->createLabel(kPlainFont, app->getLS("GAME_OVER"));
    title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    title->setColor(kRed);
    title->setScale(ratio(1.5f * tileH, title->getContentSize().height));
    title->setPosition(x0, c.y + 6.5f * tileH);
    resultsTitleLabel = addChild(std::move(title));

    if (isEndlessMode) {
        showEndlessResults(resultsTitleLabel);
        slideLater(bestCaption);
        slideLater(bestTab);
        slideLater(bestValueLabel);
    } else {
        showCampaignResults(resultsTitleLabel);
        slideLater(resultsUnderline);
    }
    resultsTitle = resultsTitleLabel->getString();
    slideLater(resultsTitleLabel);
}

void GameScene::showEndlessResults(engine::Label* title) {
    const float x0 = -0.5f * winSize.width;
    const float y = boardCentre.y + 2.5f * tileSize.height;
    const float captionHeight = goalCaption ? goalCaption->getBoundingBox().size.height : 0.0f;
    // The game's own score moves to the middle, above the best.
    auto moveToMiddle = [this](engine::Node* node, engine::Vec2 place) {
        if (!node) return;
        node->runAction(engine::sequence(engine::fadeOut(kHudFadeSeconds), engine::place(place),
                                         engine::fadeIn(0.0),
                                         engine::callFunc([this, node] { gameoverUIMovement(node); })));
    };
    if (goalCaption) {
        goalCaption->stopAllActions();
        moveToMiddle(goalCaption, engine::Vec2(x0, y + 0.4f * captionHeight));
    }
    moveToMiddle(progressTab, engine::Vec2(x0, y - 0.15f * captionHeight));
    if (progressLabel)
        moveToMiddle(progressLabel, engine::Vec2(x0, y - progressLabel->getBoundingBox().size.height));

    const int score = board.score.goalProgress;
    const EndlessBoard board = endlessBoardFor(app->endlessGoalType);
    int best = SavedState::bestScore(board.bestType);
    if (best < score) {
        // Flushed at once: a best that waits for the next flush is lost if the app is killed.
        SavedState::setBestScore(board.bestType, score);
        best = score;
    }
    if (bestValueLabel) bestValueLabel->setString(std::to_string(best));

    engine::GamesServices& services = engine::gamesServices();
    services.submitScore(board.leaderboard, score);
    if (score >= kGoodScore) {
        services.unlockAchievement(board.good);
        if (score >= kGreatScore) {
            services.unlockAchievement(board.great);
            if (score >= kAmazingScore) services.unlockAchievement(board.amazing);
        }
    }

    const float width = title->getBoundingBox().size.width;
    const float limit = kTitleFitOfWindow * winSize.width;
    if (width > limit) title->setScale(ratio(limit, title->getContentSize().width));
}

void GameScene::showCampaignResults(engine::Label* title) {
    const float x0 = -0.5f * winSize.width;
    for (engine::Node* node :
         {static_cast<engine::Node*>(goalCaption), static_cast<engine::Node*>(progressTab),
          static_cast<engine::Node*>(progressLabel)}) {
        if (!node) continue;
        node->stopAllActions();
        node->runAction(engine::fadeOut(kHudFadeSeconds));
    }

    auto underline = engine::Sprite::createWithSpriteFrameName("tabRectangleUnderline.png");
    const engine::Size underlineContent = underline->getContentSize();
    title->setScale(title->getScaleX() * 0.925f);
    underline->setScaleY(ratio(title->getBoundingBox().size.height * 0.112f, underlineContent.height));
    title->setAlignment(engine::TextHAlignment::Center);
    title->setString(app->getLS(gameWon ? "COMPLETE" : "FAILED"));
    title->setPositionY(boardCentre.y + tileSize.height);
    underline->setScaleX(ratio(title->getBoundingBox().size.width * 0.915f, underlineContent.width));

    const std::string name = CrossPlat::levelName(levelIndex);
    const int score = board.score.goalProgress;
    if (gameWon) {
        std::string text;
        if (isDailyMode) {
            const int completed = daily::completeDailyLevel(*app, app->currentLevelIndex);
            text = app->getLSFormatted("DAILY_COMPLETE", completed);
        } else {
            text = app->getLSFormatted("LEVEL_COMPLETE", levelIndex + 1);
        }
        title->setString(text);
        if (app->crossPlat) app->crossPlat->levelComplete(name, score);
    } else {
        title->setString(app->getLS(isDailyMode ? "DAILY_FAILED" : "LEVEL_FAILED"));
        if (app->crossPlat) app->crossPlat->levelFailed(name, score);
    }

    resultsUnderline = addChild(std::move(underline));
    if (gameWon) {
        multiColourNode(title, kResultsMultiColourPeriod);
        multiColourNode(resultsUnderline, kResultsMultiColourPeriod);
    } else {
        resultsUnderline->setColor(kRed);
    }
    auto placeUnderline = [this, title, x0] {
        resultsUnderline->setPosition(x0, title->getPositionY() - 0.5f * title->getBoundingBox().size.height -
                                              1.25f * resultsUnderline->getBoundingBox().size.height);
    };
    placeUnderline();

    // No wider than the bottom row.
    if (rowDown.size() >= 7) {
        const engine::SkeletonAnimation* first = rowDown[0]->numberSkeleton;
        const engine::SkeletonAnimation* last = rowDown[6]->numberSkeleton;
        const float limit =
            first->getPositionX() - 0.5f * first->getBoundingBox().size.width - last->getPositionX();
        const float width = title->getBoundingBox().size.width;
        if (limit > 0.0f && width > limit) {
            const float oldScale = title->getScaleX();
            const float newScale = ratio(limit, title->getContentSize().width);
            title->setScale(newScale);
            resultsUnderline->setScaleX(resultsUnderline->getScaleX() * ratio(newScale, oldScale));
            placeUnderline();
        }
    }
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
        if (isDailyMode && daily::allDailyLevelsCompleted(*app)) {
            // Nothing left today: only quit, centred.
            if (resultsNextButton) resultsNextButton->setVisible(false);
            if (resultsQuitButton) resultsQuitButton->setPositionX(-0.5f * winSize.width);
        }
        return;
    }
    if (isDetonatorType()) {
        sweepIndex = 0;
        if (centreTile) centreTile->numberSkeleton->setAnimation(0, "detonate", false);
        app->playSfx("detonate.mp3", false, 1.0f);
        schedule([this](float dt) { completeAnimDetonate(dt); }, 0.0f, kDetonateSweepKey);
    }
}

void GameScene::completeAnim(float /*dt*/) {
    const std::string suffix = isPerfectionType() ? "Perfection" : "";
    if (GameTile* tile = sweepTile(sweepIndex)) {
        tile->setComplete(suffix);
        ++sweepIndex;
        return;
    }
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
    if (tile->numberSkeleton->isVisible()) {
        tile->numberSkeleton->stopAllActions();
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
    if (gameWon && !isEndlessMode && !isDailyMode && levelIndex <= 97) {
        app->selectCampaignLevel(levelIndex + 1);
    } else if (gameWon && isDailyMode) {
        daily::selectNextDailyLevel(*app);
    }
    // Anything else plays the same game again.
    restartScene();
}

// --- Sounds --------------------------------------------------------------------------------------

void GameScene::playTileSfx(int note) {
    // Each perfect clear in a streak plays its run of notes two steps higher, up to the highest
    // note there is.
    const int file = std::clamp(note + 2 * board.score.perfectStreak - 2, 1, kHighestNote);
    app->playSfx(std::to_string(file) + ".mp3", false, 1.0f);
}

void GameScene::playStarSfx() {
    app->playSfx("star.mp3", false, 1.0f);
}

void GameScene::playUnlockSound(float /*dt*/) {
    app->playSfx("unlocked.mp3", false, 1.0f);
}

void GameScene::playFullPerfectSound() {
    int last[2] = {7, 8};
    if (board.score.lastClearPerfect) {
        if (board.score.perfectStreak >= 1) {
            last[0] = 6;
            last[1] = 7;
        }
        ++board.score.perfectStreak;
    } else {
        board.score.perfectStreak = 1;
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
