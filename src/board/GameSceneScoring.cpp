// The goal progress and its label, with the goal's caption; the notifications' label is built
// here too, in the HUD's layout (NotificationQueue).

#include <cmath>

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "board/SceneLayout.h"
#include "engine/core/Action.h"
#include "engine/graphics/Label.h"
#include "model/GoalTypes.h"
#include "rules/BoardState.h"
#include "tile/GameTile.h"

namespace {

using scenelayout::scaleForHeight;
using scenelayout::shrinkToWidth;

constexpr const char* kProgressFont = "11FontNoShadow.fnt";
constexpr const char* kCaptionFont = "11FontShadow.fnt";
constexpr engine::Color3B kPointsColour{8, 254, 222};
constexpr int kHudZ = 4;

// The score HUD keeps the standard proportions: the number 1.75 times a row label (which is
// 0.95 of a tile), its caption 0.45 of the number, the caption's tab 1.15 times the caption.
constexpr float kProgressHeightInTiles = 1.75f * 0.95f;
constexpr float kCaptionToProgress = 0.45f;
constexpr float kTabToCaption = 1.15f;
// The number's foot sits this many tile heights above the board centre, clear of the top row.
constexpr float kProgressFootInTiles = 5.5f;
constexpr float kProgressMaxWidth = 0.8f; // of the screen's width

} // namespace

void GameScene::updateProgressLabel() {
    if (!hud_.progressLabel) return;
    std::string text = std::to_string(board.score.goalProgress);
    if (hud_.showGoalInProgress) {
        text += '/';
        text += std::to_string(board.setup.goalValue);
    }
    hud_.progressLabel->setString(text);
    // Long goals ("200000/200000") shrink to stay on screen.
    hud_.progressLabel->setScale(hud_.progressScale);
    shrinkToWidth(hud_.progressLabel, kProgressMaxWidth * view_.winSize.width);
}

const char* GameScene::goalCaptionKey() const {
    if (isSurvivalType()) return "TILES";
    if (isPerfectionType()) return "PERFECT_11s";
    if (isClearanceType()) return "ANY_11";
    return "SCORE";
}

void GameScene::createScoreDisplays() {
    const float tileH = view_.tileSize.height;
    const float progressHeight = kProgressHeightInTiles * tileH;
    const float captionHeight = kCaptionToProgress * progressHeight;
    const engine::Color3B colour =
        GoalTypes::isCountedGoalType(goalType) ? GoalTypes::getColourForGoalType(goalType) : kPointsColour;
    const float x = view_.winSize.width / 2.0f;

    // The number, standing on its foot just above the top row.
    auto progress = engine::Label::createWithBMFont(kProgressFont, "0", engine::TextHAlignment::Center);
    hud_.progressScale = scaleForHeight(progressHeight, progress->getContentSize().height);
    progress->setScale(hud_.progressScale);
    progress->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    progress->setColor(colour);
    progress->setPosition(x, view_.boardCentre.y + kProgressFootInTiles * tileH);
    hud_.progressLabel = addChild(std::move(progress), kHudZ);
    updateProgressLabel();
    // The caption keeps its place above a shrunk number.
    const float progressTop = hud_.progressLabel->getPositionY() + progressHeight;

    // The caption above it, centred where its tab (built by the HUD, 1.15 times as tall) will
    // rest on the number.
    auto caption = app->createLabel(kCaptionFont, app->getLS(goalCaptionKey()));
    caption->setScale(scaleForHeight(captionHeight, caption->getContentSize().height));
    caption->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    caption->setPosition(x, progressTop + 0.5f * kTabToCaption * captionHeight);
    hud_.goalCaption = addChild(std::move(caption), kHudZ + 1);

    notifications.build();
}
