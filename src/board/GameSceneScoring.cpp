// Scoring: what a clear is worth, the goal progress and its label, and the notifications that
// slide across the screen one after another.

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "engine/core/Action.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "model/GoalTypes.h"
#include "tile/GameTile.h"

namespace {

constexpr const char* kProgressFont = "11FontNoShadow.fnt";
constexpr const char* kCaptionFont = "11FontShadow.fnt";
constexpr engine::Color3B kPointsColour{8, 254, 222};
constexpr int kNotificationZ = -10;
constexpr int kHudZ = 4;

constexpr double kNotificationSlide = 0.2;
constexpr double kQuickHold = 0.7;
constexpr double kNormalHold = 1.25;
constexpr float kNotificationSkew = 10.0f;
constexpr float kNotificationMaxTileWidths = 6.0f;

} // namespace

int GameScene::clearPointsForTile(int k) {
    return 100 * k;
}

int GameScene::scoreTagValue(int k, bool perfect) const {
    if (isSurvivalType()) return 1;
    if (isPerfectionType()) return perfect ? clearPointsForTile(k) : 0;
    return clearPointsForTile(k);
}

void GameScene::recordClear(int points, int removed, int accounted, bool perfect) {
    lastClearScore = points;
    lastClearCount = removed;
    ++comboCount;
    lastClearPerfect = perfect;
    if (perfect) ++perfectStreak;

    if (isSurvivalType()) {
        goalProgress += accounted;
    } else if (isClearanceType()) {
        goalProgress += 1;
    } else if (isPerfectionType()) {
        goalProgress += accounted == rowCapacity ? 1 : 0;
    } else {
        goalProgress += points;
    }
}

void GameScene::recordUnlock(int emptied) {
    if (!isSurvivalType()) return;
    lastClearCount += emptied;
    goalProgress += emptied;
}

bool GameScene::isGoalReached() const {
    return goalProgress >= goalValue;
}

void GameScene::updateProgressLabel() {
    if (!progressLabel) return;
    std::string text = std::to_string(goalProgress);
    if (showGoalInProgress) text += "/" + std::to_string(goalValue);
    progressLabel->setString(text);
}

void GameScene::createScoreDisplays() {
    const float tileH = tileSize.height;

    auto progress = engine::Label::createWithBMFont(kProgressFont, "0", engine::TextHAlignment::Center);
    const float progressHeight = progress->getContentSize().height;
    progress->setScale(progressHeight > 0.0f ? 1.2f * tileH / progressHeight : 1.0f);
    progress->setColor(GoalTypes::isCountedGoalType(goalType) ? GoalTypes::getColourForGoalType(goalType)
                                                              : kPointsColour);
    progress->setPosition(winSize.width / 2.0f, boardCentre.y + 6.2f * tileH);
    progressLabel = addChild(std::move(progress), kHudZ);
    updateProgressLabel();

    const char* captionKey = "SCORE";
    if (isSurvivalType()) captionKey = "TILES";
    if (isPerfectionType()) captionKey = "PERFECT_11s";
    if (isClearanceType()) captionKey = "ANY_11";
    auto caption = app->createLabel(kCaptionFont, app->getLS(captionKey));
    const float captionHeight = caption->getContentSize().height;
    caption->setScale(captionHeight > 0.0f ? 0.5f * tileH / captionHeight : 1.0f);
    caption->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    caption->setPosition(winSize.width / 2.0f, progressLabel->getBoundingBox().getMaxY());
    goalCaption = addChild(std::move(caption), kHudZ);

    // One label shows every notification, drawn behind the board.
    auto notification = app->createLabel(kProgressFont, "GREAT!");
    const float notificationHeight = notification->getContentSize().height;
    notificationScale = notificationHeight > 0.0f ? tileH / notificationHeight : 1.0f;
    notification->setScale(notificationScale);
    notification->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    notification->setColor(engine::Color3B(255, 0, 0));
    const float centreBottom = centrePos.y - 0.5f * tileH * (centreScale / blankScale);
    const float bottomLabelTop =
        labelDown ? labelDown->getBoundingBox().getMaxY() : boardCentre.y - 4.0f * tileH;
    float y = 0.5f * (centreBottom + bottomLabelTop) - 0.5f * tileH;
    if (isSelectorType()) y -= 0.35f * tileH;
    notification->setPosition(-0.5f * winSize.width, y);
    notificationLabel = addChild(std::move(notification), kNotificationZ);
}

void GameScene::scoreAddNotification(bool quick) {
    if (isPerfectionType()) return;
    const char* key = nullptr;
    switch (lastClearCount) {
    case 3:
        key = "NICE";
        break;
    case 4:
        key = "GREAT";
        break;
    case 5:
        key = "AWESOME";
        break;
    case 6:
        key = "AMAZING";
        break;
    case 7:
        key = "PERFECT";
        break;
    default:
        return;
    }
    addNotification(app->getLS(key), quick);
}

void GameScene::comboNotification() {
    const char* key = nullptr;
    switch (comboCount) {
    case 2:
        key = "DOUBLE11";
        break;
    case 3:
        key = "TRIPLE11";
        break;
    case 4:
        key = "QUAD11";
        break;
    default:
        return;
    }
    addNotification(app->getLS(key), true);
}

void GameScene::scoreNotification() {
    std::string text;
    if (isSurvivalType()) {
        // A host text with a number in it is checked and filled by our own formatter.
        text = app->getLSFormatted("PLUSTILES", lastClearCount);
    } else if (isClearanceType()) {
        text = lastClearCount > 0 ? app->getLS("CLEARPLUSONE") : std::string();
    } else if (isPerfectionType()) {
        text = app->getLS(lastClearCount == rowCapacity ? "PERFECTPLUSONE" : "NOTPERFECT11");
    } else {
        text = "+" + std::to_string(lastClearScore);
    }
    addNotification(text, false);

    if (isCompactorType() && !placedStar && !lastClearPerfect) {
        addNotification(app->getLS("NOTPERFECT11"), false);
        addNotification(app->getLS("MINUSONETILE"), false);
    }
}

void GameScene::addNotification(const std::string& text, bool quick) {
    notificationQueue.emplace_back(text, quick);
    checkNotifications();
}

void GameScene::checkNotifications() {
    // The first and third tutorial levels keep their notifications queued for good.
    if (gameEnded || levelIndex == 0 || levelIndex == 2) return;
    if (notificationQueue.empty() || !notificationLabel) return;
    if (notificationLabel->getNumberOfRunningActions() > 0) return;

    const auto [text, quick] = notificationQueue.front();
    engine::Label* label = notificationLabel;
    label->setScale(notificationScale);
    label->setString(text);
    notificationsShown.push_back(text);
    label->setPositionX(-0.5f * winSize.width);

    if (text == app->getLS("LOCKOUT")) {
        label->setColor(lockoutColour);
    } else {
        multiColourNode(label, 0.1f);
    }
    const float maxWidth = kNotificationMaxTileWidths * tileSize.width;
    const float width = label->getBoundingBox().size.width;
    if (width > maxWidth && width > 0.0f) label->setScale(label->getScaleX() * maxWidth / width);

    label->setSkewX(-kNotificationSkew);
    label->runAction(engine::sequence(engine::delayTime(0.2), engine::skewTo(0.15, kNotificationSkew, 0.0f),
                                      engine::skewTo(0.1, 0.0f, 0.0f)));
    const float y = label->getPositionY();
    const float shownWidth = label->getBoundingBox().size.width;
    label->runAction(engine::sequence(
        engine::moveTo(kNotificationSlide, engine::Vec2(winSize.width / 2.0f - shownWidth / 2.0f, y)),
        engine::delayTime(quick ? kQuickHold : kNormalHold), engine::skewTo(0.0, -kNotificationSkew, 0.0f),
        engine::moveTo(kNotificationSlide, engine::Vec2(1.5f * winSize.width, y)),
        engine::callFunc([this] { finishNotificationMove(); })));
    notificationQueue.pop_front();
}

void GameScene::finishNotificationMove() {
    if (notificationLabel) notificationLabel->stopAllActions();
    checkNotifications();
}
