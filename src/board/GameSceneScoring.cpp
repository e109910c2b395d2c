// Scoring: what a clear is worth, the goal progress and its label, and the notifications that
// slide across the screen one after another.

#include <cmath>

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "engine/core/Action.h"
#include "engine/graphics/Label.h"
#include "model/GoalTypes.h"
#include "tile/GameTile.h"

namespace {

constexpr const char* kProgressFont = "11FontNoShadow.fnt";
constexpr const char* kCaptionFont = "11FontShadow.fnt";
constexpr engine::Color3B kPointsColour{8, 254, 222};
constexpr engine::Color3B kNotificationStartColour{255, 0, 0};
constexpr int kNotificationZ = -10;
constexpr int kHudZ = 4;

// The score HUD keeps the standard proportions: the number 1.75 times a row label (which is
// 0.95 of a tile), its caption 0.45 of the number, the caption's tab 1.15 times the caption.
constexpr float kProgressHeightInTiles = 1.75f * 0.95f;
constexpr float kCaptionToProgress = 0.45f;
constexpr float kTabToCaption = 1.15f;
// The number's foot sits this many tile heights above the board centre, clear of the top row.
constexpr float kProgressFootInTiles = 5.5f;
constexpr float kProgressMaxWidth = 0.8f; // of the screen's width

constexpr double kNotificationSlide = 0.2;
constexpr double kQuickHold = 0.7;
constexpr double kNormalHold = 1.25;
constexpr double kSkewHold = 0.2;
constexpr double kSkewOvershoot = 0.15;
constexpr double kSkewSettle = 0.1;
constexpr float kNotificationSkew = 10.0f;
constexpr float kNotificationMaxTileWidths = 6.0f;
constexpr float kSelectorDrop = 0.35f; // of the label's height: room for the selector fuse
constexpr float kMultiColourPeriod = 0.1f;

/// Scale that makes a node of `natural` height `wanted` tall; 1 when it cannot be measured.
float scaleForHeight(float wanted, float natural) {
    return natural > 0.0f && wanted > 0.0f ? wanted / natural : 1.0f;
}

/// Shrinks label (never grows it) so that it is at most maxWidth wide. One step, no search, so
/// it always ends; a label that cannot be measured keeps its scale.
void shrinkToWidth(engine::Label* label, float maxWidth) {
    const float width = label->getContentSize().width * std::fabs(label->getScaleX());
    if (!(width > maxWidth) || !(maxWidth > 0.0f) || !std::isfinite(width)) return;
    label->setScale(label->getScaleX() * maxWidth / width);
}

} // namespace

void GameScene::updateProgressLabel() {
    if (!progressLabel) return;
    std::string text = std::to_string(board.score.goalProgress);
    if (showGoalInProgress) {
        text += '/';
        text += std::to_string(board.setup.goalValue);
    }
    progressLabel->setString(text);
    // Long goals ("200000/200000") shrink to stay on screen.
    progressLabel->setScale(progressScale);
    shrinkToWidth(progressLabel, kProgressMaxWidth * winSize.width);
}

const char* GameScene::goalCaptionKey() const {
    if (isSurvivalType()) return "TILES";
    if (isPerfectionType()) return "PERFECT_11s";
    if (isClearanceType()) return "ANY_11";
    return "SCORE";
}

void GameScene::createScoreDisplays() {
    const float tileH = tileSize.height;
    const float progressHeight = kProgressHeightInTiles * tileH;
    const float captionHeight = kCaptionToProgress * progressHeight;
    const engine::Color3B colour =
        GoalTypes::isCountedGoalType(goalType) ? GoalTypes::getColourForGoalType(goalType) : kPointsColour;
    const float x = winSize.width / 2.0f;

    // The number, standing on its foot just above the top row.
    auto progress = engine::Label::createWithBMFont(kProgressFont, "0", engine::TextHAlignment::Center);
    progressScale = scaleForHeight(progressHeight, progress->getContentSize().height);
    progress->setScale(progressScale);
    progress->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    progress->setColor(colour);
    progress->setPosition(x, boardCentre.y + kProgressFootInTiles * tileH);
    progressLabel = addChild(std::move(progress), kHudZ);
    updateProgressLabel();
    // The caption keeps its place above a shrunk number.
    const float progressTop = progressLabel->getPositionY() + progressHeight;

    // The caption above it, centred where its tab (built by the HUD, 1.15 times as tall) will
    // rest on the number.
    auto caption = app->createLabel(kCaptionFont, app->getLS(goalCaptionKey()));
    caption->setScale(scaleForHeight(captionHeight, caption->getContentSize().height));
    caption->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    caption->setPosition(x, progressTop + 0.5f * kTabToCaption * captionHeight);
    goalCaption = addChild(std::move(caption), kHudZ + 1);

    // One label shows every notification, drawn behind the board.
    auto notification = app->createLabel(kProgressFont, "GREAT!");
    const float notificationHeight = notification->getContentSize().height;
    notificationScale = scaleForHeight(tileH, notificationHeight);
    notification->setScale(notificationScale);
    notification->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    notification->setColor(kNotificationStartColour);
    const float shownHeight = notificationHeight * notificationScale;
    const float centreHeight = tileH * (blankScale > 0.0f ? centreScale / blankScale : 1.0f);
    const float centreBottom = centrePos.y - 0.5f * centreHeight;
    const float bottomLabelTop =
        labelDown ? labelDown->getBoundingBox().getMaxY() : boardCentre.y - 4.0f * 1.2f * tileH;
    // Centred halfway between the centre tile and the bottom row's label.
    float y = 0.5f * (centreBottom + bottomLabelTop) - 0.5f * shownHeight;
    if (isSelectorType()) y -= kSelectorDrop * shownHeight;
    notification->setPosition(-0.5f * winSize.width, y);
    notificationLabel = addChild(std::move(notification), kNotificationZ);
    notificationQueue.reserve(8);
    notificationsShown.reserve(256); // a long game's worth, so showing one takes no new room
}

std::string GameScene::notificationText(const rules::Notification& n) const {
    using rules::Note;
    switch (n.note) {
    case Note::Nice:
        return app->getLS("NICE");
    case Note::Great:
        return app->getLS("GREAT");
    case Note::Awesome:
        return app->getLS("AWESOME");
    case Note::Amazing:
        return app->getLS("AMAZING");
    case Note::Perfect:
        return app->getLS("PERFECT");
    case Note::Double:
        return app->getLS("DOUBLE11");
    case Note::Triple:
        return app->getLS("TRIPLE11");
    case Note::Quad:
        return app->getLS("QUAD11");
    case Note::Points:
        return "+" + std::to_string(n.value);
    case Note::PlusTiles:
        // A host text with a number in it is checked and filled by our own formatter.
        return app->getLSFormatted("PLUSTILES", n.value);
    case Note::ClearPlusOne:
        return app->getLS("CLEARPLUSONE");
    case Note::Blank:
        return std::string();
    case Note::PerfectPlusOne:
        return app->getLS("PERFECTPLUSONE");
    case Note::NotPerfect:
        return app->getLS("NOTPERFECT11");
    case Note::MinusOneTile:
        return app->getLS("MINUSONETILE");
    case Note::Lockout:
        return app->getLS("LOCKOUT");
    case Note::Unlocked:
        return app->getLS("UNLOCKED");
    }
    return std::string();
}

void GameScene::addNotifications(const rules::Notifications& notes) {
    for (const rules::Notification& note : notes)
        addNotification(notificationText(note), note.quick);
}

void GameScene::addNotification(const std::string& text, bool quick) {
    notificationQueue.emplace_back(text, quick);
    checkNotifications();
}

bool GameScene::isNotificationMoving() const {
    // The label's own actions are the lock: while they run (or are paused) it is taken.
    return notificationLabel && notificationLabel->getNumberOfRunningActions() > 0;
}

void GameScene::checkNotifications() {
    // The first and third tutorial levels keep their notifications queued for good.
    if (gameEnded() || levelIndex == 0 || levelIndex == 2) return;
    if (notificationQueue.empty() || !notificationLabel || isNotificationMoving()) return;

    const auto [text, quick] = notificationQueue.front();
    engine::Label* label = notificationLabel;
    label->setScale(notificationScale);
    label->setString(text);
    label->setPositionX(-0.5f * winSize.width);
    notificationsShown.push_back(text);

    const std::string& lockout = app->getLS("LOCKOUT");
    if (!lockout.empty() && text == lockout) {
        label->setColor(lockoutColour);
    } else {
        multiColourNode(label, kMultiColourPeriod);
    }
    shrinkToWidth(label, kNotificationMaxTileWidths * tileSize.width);

    label->setSkewX(-kNotificationSkew);
    label->runAction(engine::sequence(engine::delayTime(kSkewHold),
                                      engine::skewTo(kSkewOvershoot, kNotificationSkew, 0.0f),
                                      engine::skewTo(kSkewSettle, 0.0f, 0.0f)));
    const float y = label->getPositionY();
    const float width = label->getContentSize().width * std::fabs(label->getScaleX());
    label->runAction(engine::sequence(
        engine::moveTo(kNotificationSlide, engine::Vec2(winSize.width / 2.0f - width / 2.0f, y)),
        engine::delayTime(quick ? kQuickHold : kNormalHold), engine::skewTo(0.0, -kNotificationSkew, 0.0f),
        engine::moveTo(kNotificationSlide, engine::Vec2(1.5f * winSize.width, y)),
        engine::callFunc([this] { finishNotificationMove(); })));
    notificationQueue.erase(notificationQueue.begin());
}

void GameScene::finishNotificationMove() {
    // Also ends the multi-colour tint, which would otherwise keep the label taken.
    if (notificationLabel) notificationLabel->stopAllActions();
    checkNotifications();
}
