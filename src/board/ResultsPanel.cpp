// The results panel: what the game achieved, the best score of endless play, the buttons, and
// the reports and records a result makes.

#include <algorithm>
#include <string>

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "board/ResultsPanel.h"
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

// Endless scores that earn a mode's achievements, in the order they are earned.
constexpr int kGoodScore = 50000;
constexpr int kGreatScore = 100000;
constexpr int kAmazingScore = 200000;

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

namespace {
constexpr float kBestCaptionFitOfTab = 0.85f;
// How far a node's box reaches above its position (the same wherever the node is placed).
float topAbovePosition(const engine::Node* node) {
    return node->getBoundingBox().getMaxY() - node->getPositionY();
}
} // namespace

void ResultsPanel::gameoverUIMovement(engine::Node* node) {
    if (!node) return;
    node->setSkewX(-kSlideSkew);
    node->runAction(engine::sequence(engine::delayTime(0.2), engine::skewTo(0.15, kSlideSkew, 0.0f),
                                     engine::skewTo(0.1, 0.0f, 0.0f)));
    node->runAction(
        engine::moveTo(kSlideSeconds, node->getPosition() + engine::Vec2(scene_.view_.winSize.width, 0.0f)));
}

void ResultsPanel::buildResultsPanel() {
    const float w = scene_.view_.winSize.width;
    const float x0 = -0.5f * w;
    const engine::Vec2 c = scene_.view_.boardCentre;
    const float tileW = scene_.view_.tileSize.width;
    const float tileH = scene_.view_.tileSize.height;
    auto slideLater = [this](engine::Node* node) {
        if (!node) return;
        node->runAction(engine::sequence(engine::delayTime(kSlideDelay),
                                         engine::callFunc([this, node] { gameoverUIMovement(node); })));
    };

    if (scene_.isEndlessMode) {
        // The best score: a caption on a tab, the number below.
        auto caption = scene_.app->createLabel(kShadowFont, scene_.app->getLS("BEST"));
        caption->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        if (scene_.hud_.goalCaption)
            caption->setScale(scene_.hud_.goalCaption->getScaleX(), scene_.hud_.goalCaption->getScaleY());
        const float firstY = c.y - 0.25f * tileH;
        caption->setPosition(x0, firstY);
        bestCaption = scene_.addChild(std::move(caption), 1);
        const float captionHeight = bestCaption->getBoundingBox().size.height;

        auto tab = engine::Sprite::createWithSpriteFrameName("tabRectangle.png");
        if (scene_.hud_.progressTab)
            tab->setScale(scene_.hud_.progressTab->getScaleX(), scene_.hud_.progressTab->getScaleY());
        tab->setColor(scene_.hud_.levelTabColour);
        tab->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        tab->setPosition(x0, firstY - 0.1f * captionHeight);
        bestTab = scene_.addChild(std::move(tab));
        // A longer translation is narrowed to its tab, clear of the tab's rounded ends.
        const float room = kBestCaptionFitOfTab * bestTab->getBoundingBox().size.width;
        if (bestCaption->getBoundingBox().size.width > room && bestCaption->getContentSize().width > 0.0f)
            bestCaption->setScale(room / bestCaption->getContentSize().width);
        bestCaption->setPositionY(bestTab->getPositionY() + 0.5f * bestTab->getBoundingBox().size.height);

        auto value = engine::Label::createWithBMFont(kPlainFont, "000000", engine::TextHAlignment::Center);
        value->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        float progressHeight = 0.0f;
        if (scene_.hud_.progressLabel) {
            value->setScale(scene_.hud_.progressLabel->getScaleX(), scene_.hud_.progressLabel->getScaleY());
            value->setColor(scene_.hud_.progressLabel->getColor());
            progressHeight = scene_.hud_.progressLabel->getBoundingBox().size.height;
        }
        value->setPosition(x0, firstY - progressHeight);
        // Below its tab, the top of its box at the tab's foot.
        value->setPositionY(bestTab->getBoundingBox().getMinY() - topAbovePosition(value.get()));
        bestValueLabel = scene_.addChild(std::move(value));
    }

    auto makeButton = [&](const char* skin, float x, float y) {
        auto button = engine::SkeletonAnimation::createWithBinaryFile("pauseButtons.skel", kAtlas, 1.0f);
        button->setSkin(skin);
        button->setSlotsToSetupPose();
        button->update(0.0f);
        button->setScale(ratio(1.5f * tileW, button->getBoundingBox().size.width));
        button->setPosition(x, y);
        return scene_.addChild(std::move(button));
    };
    const float buttonY = c.y - 2.95f * tileH;
    resultsQuitButton = makeButton("quit", c.x - 1.95f * tileW - w, buttonY);
    const bool offerNext =
        scene_.gameWon && !scene_.isEndlessMode && (scene_.levelIndex < 98 || scene_.isDailyMode);
    resultsNextButton = makeButton(offerNext ? "next" : "restart", c.x + 1.95f * tileW - w, buttonY);
    slideLater(resultsQuitButton);
    slideLater(resultsNextButton);

    auto title = scene_.app->createLabel(kPlainFont, scene_.app->getLS("GAME_OVER"));
    title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    title->setColor(kRed);
    title->setScale(ratio(1.5f * tileH, title->getContentSize().height));
    title->setPosition(x0, c.y + 6.5f * tileH);
    resultsTitleLabel = scene_.addChild(std::move(title));

    if (scene_.isEndlessMode) {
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

void ResultsPanel::showEndlessResults(engine::Label* title) {
    const float x0 = -0.5f * scene_.view_.winSize.width;
    const float y = scene_.view_.boardCentre.y + 2.5f * scene_.view_.tileSize.height;
    const float captionHeight =
        scene_.hud_.goalCaption ? scene_.hud_.goalCaption->getBoundingBox().size.height : 0.0f;
    // The game's own score moves to the middle, above the best.
    auto moveToMiddle = [this](engine::Node* node, engine::Vec2 place) {
        if (!node) return;
        node->runAction(engine::sequence(engine::fadeOut(kHudFadeSeconds), engine::place(place),
                                         engine::fadeIn(0.0),
                                         engine::callFunc([this, node] { gameoverUIMovement(node); })));
    };
    // The number keeps its place; its tab stands on the number's box and the caption sits in the
    // tab's middle, as in the HUD.
    float numberTop = y + 0.4f * captionHeight;
    if (scene_.hud_.progressLabel) {
        const float numberY = y - scene_.hud_.progressLabel->getBoundingBox().size.height;
        numberTop = numberY + topAbovePosition(scene_.hud_.progressLabel);
        moveToMiddle(scene_.hud_.progressLabel, engine::Vec2(x0, numberY));
    }
    float tabMiddle = numberTop + 0.5f * captionHeight;
    if (scene_.hud_.progressTab) {
        const engine::Rect tab = scene_.hud_.progressTab->getBoundingBox();
        tabMiddle = numberTop + 0.5f * tab.size.height;
        moveToMiddle(scene_.hud_.progressTab,
                     engine::Vec2(x0, tabMiddle + scene_.hud_.progressTab->getPositionY() - tab.getMidY()));
    }
    if (scene_.hud_.goalCaption) {
        scene_.hud_.goalCaption->stopAllActions();
        const engine::Rect caption = scene_.hud_.goalCaption->getBoundingBox();
        moveToMiddle(
            scene_.hud_.goalCaption,
            engine::Vec2(x0, tabMiddle + scene_.hud_.goalCaption->getPositionY() - caption.getMidY()));
    }

    const int score = scene_.board.score.goalProgress;
    const EndlessBoard endless = endlessBoardFor(scene_.app->endlessGoalType);
    int best = SavedState::bestScore(endless.bestType);
    if (best < score) {
        // Flushed at once: a best that waits for the next flush is lost if the scene_.app is killed.
        SavedState::setBestScore(endless.bestType, score);
        best = score;
    }
    if (bestValueLabel) bestValueLabel->setString(std::to_string(best));

    engine::GamesServices& services = engine::gamesServices();
    services.submitScore(endless.leaderboard, score);
    if (score >= kGoodScore) {
        services.unlockAchievement(endless.good);
        if (score >= kGreatScore) {
            services.unlockAchievement(endless.great);
            if (score >= kAmazingScore) services.unlockAchievement(endless.amazing);
        }
    }

    const float width = title->getBoundingBox().size.width;
    const float limit = kTitleFitOfWindow * scene_.view_.winSize.width;
    if (width > limit) title->setScale(ratio(limit, title->getContentSize().width));
}

void ResultsPanel::showCampaignResults(engine::Label* title) {
    const float x0 = -0.5f * scene_.view_.winSize.width;
    for (engine::Node* node : {static_cast<engine::Node*>(scene_.hud_.goalCaption),
                               static_cast<engine::Node*>(scene_.hud_.progressTab),
                               static_cast<engine::Node*>(scene_.hud_.progressLabel)}) {
        if (!node) continue;
        node->stopAllActions();
        node->runAction(engine::fadeOut(kHudFadeSeconds));
    }

    auto underline = engine::Sprite::createWithSpriteFrameName("tabRectangleUnderline.png");
    const engine::Size underlineContent = underline->getContentSize();
    title->setScale(title->getScaleX() * 0.925f);
    underline->setScaleY(ratio(title->getBoundingBox().size.height * 0.112f, underlineContent.height));
    title->setAlignment(engine::TextHAlignment::Center);
    title->setString(scene_.app->getLS(scene_.gameWon ? "COMPLETE" : "FAILED"));
    title->setPositionY(scene_.view_.boardCentre.y + scene_.view_.tileSize.height);
    underline->setScaleX(ratio(title->getBoundingBox().size.width * 0.915f, underlineContent.width));

    const std::string name = CrossPlat::levelName(scene_.levelIndex);
    const int score = scene_.board.score.goalProgress;
    if (scene_.gameWon) {
        std::string text;
        if (scene_.isDailyMode) {
            const int completed = scene_.app->dailyProgress.completeLevel(scene_.app->currentLevelIndex);
            text = scene_.app->getLSFormatted("DAILY_COMPLETE", completed);
        } else {
            text = scene_.app->getLSFormatted("LEVEL_COMPLETE", scene_.levelIndex + 1);
        }
        title->setString(text);
        if (scene_.app->crossPlat) scene_.app->crossPlat->levelComplete(name, score);
    } else {
        title->setString(scene_.app->getLS(scene_.isDailyMode ? "DAILY_FAILED" : "LEVEL_FAILED"));
        if (scene_.app->crossPlat) scene_.app->crossPlat->levelFailed(name, score);
    }

    resultsUnderline = scene_.addChild(std::move(underline));
    if (scene_.gameWon) {
        scene_.multiColourNode(title, kResultsMultiColourPeriod);
        scene_.multiColourNode(resultsUnderline, kResultsMultiColourPeriod);
    } else {
        resultsUnderline->setColor(kRed);
    }
    auto placeUnderline = [this, title, x0] {
        resultsUnderline->setPosition(x0, title->getPositionY() - 0.5f * title->getBoundingBox().size.height -
                                              1.25f * resultsUnderline->getBoundingBox().size.height);
    };
    placeUnderline();

    // No wider than the bottom row.
    if (scene_.view_.rowDown.size() >= 7) {
        const engine::SkeletonAnimation* first = scene_.view_.rowDown[0]->numberSkeleton;
        const engine::SkeletonAnimation* last = scene_.view_.rowDown[6]->numberSkeleton;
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
