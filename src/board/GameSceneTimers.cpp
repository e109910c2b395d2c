// Mode timers: the panic countdown for the whole game, and the per-move fuse of detonator and
// selector games. Every timer action runs on timerNode under its tag, so pausing that one node
// pauses them all.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "engine/core/Action.h"
#include "engine/graphics/Label.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "tile/GameTile.h"

namespace {

constexpr double kPanicTick = 0.1;
constexpr double kCountdownSoundLead = 3.0;
// The fuse animation is three seconds long; its time scale stretches it to the timer.
constexpr float kFuseAnimationSeconds = 3.0f;
constexpr int kTimerZ = 6;

} // namespace

void GameScene::createTimerDisplays() {
    auto label = engine::Label::createWithBMFont("11FontNoShadow.fnt", "0.0", engine::TextHAlignment::Left);
    const float labelHeight = label->getContentSize().height;
    const float centreHeight = tileSize.height * (blankScale > 0.0f ? centreScale / blankScale : 1.0f);
    label->setScale(labelHeight > 0.0f ? 0.25f * centreHeight / labelHeight : 1.0f);
    label->setColor(engine::Color3B(255, 0, 0));
    label->setPosition(centrePos.x - 0.1f * centreHeight, centrePos.y + 0.65f * centreHeight);
    label->setVisible(false);
    timerLabel = timerNode->addChild(std::move(label), kTimerZ);

    if (!isDetonatorType() && !isSelectorType()) return;
    auto fuse = engine::SkeletonAnimation::createWithBinaryFile(
        isDetonatorType() ? "detonatorTimer.skel" : "selectorTimer.skel", "spine.atlas", 1.0f);
    fuse->setScale(centreScale);
    float offset = 0.65f * centreHeight;
    if (isSelectorType()) offset += 0.01f * centreHeight;
    fuse->setPosition(centrePos.x, centrePos.y - offset);
    const float seconds = isDetonatorType() ? detonatorSeconds : selectorSeconds;
    fuse->setTimeScale(kFuseAnimationSeconds / seconds);
    fuse->setVisible(false);
    modeTimer = timerNode->addChild(std::move(fuse), kTimerZ);
}

void GameScene::startTimer() {
    if (gameEnded) return;
    timerUpdate();
    if (isPanicType()) {
        if (timerLabel) timerLabel->setVisible(true);
        timerNode->runAction(
            engine::tagged(kCountdownSoundTag,
                           engine::sequence(engine::delayTime(std::max(0.0, goalTime - kCountdownSoundLead)),
                                            engine::callFunc([this] { playPanicCountdownSfx(); }))));
    }
    timerNode->runAction(engine::tagged(
        kPanicTickTag, engine::repeatForever(engine::sequence(engine::delayTime(kPanicTick),
                                                              engine::callFunc([this] { timerUpdate(); })))));
}

void GameScene::timerUpdate() {
    if (allRowsLocked()) {
        stopTimer();
        return;
    }
    // Counted in whole tenths so the countdown lands on exactly 0.
    timeLeft = std::max(0.0f, std::round((timeLeft - static_cast<float>(kPanicTick)) * 10.0f) / 10.0f);
    if (timerLabel) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(timeLeft));
        timerLabel->setString(text);
    }
    if (timeLeft == 0.0f && isPanicType() && goalProgress < goalValue) {
        stopTimer();
        gameover(false);
    }
}

void GameScene::stopTimer() {
    timerNode->stopActionByTag(kPanicTickTag);
    if (timerLabel) timerLabel->setVisible(false);
    if (isTimedMoveType() && modeTimer) modeTimer->setVisible(false);
    if (isGoalReached() && !isEndlessMode) {
        app->stopSfx(panicSfxId);
        panicSfxId = -1;
    }
}

void GameScene::playPanicCountdownSfx() {
    panicSfxId = app->playSfx("panicCountdown3Seconds.mp3", false, 1.0f);
}

void GameScene::startDetonatorTimer() {
    if (gameEnded) return;
    // A running fuse is replaced, never stacked.
    timerNode->stopActionByTag(kMoveTimerTag);
    if (!isDetonatorType() && !isSelectorType()) return;
    if (modeTimer) {
        modeTimer->setAnimation(0, "timer", false);
        modeTimer->setVisible(true);
    }
    const bool detonator = isDetonatorType();
    const double seconds = detonator ? detonatorSeconds : selectorSeconds;
    timerNode->runAction(engine::tagged(
        kMoveTimerTag, engine::sequence(engine::delayTime(seconds), engine::callFunc([this, detonator] {
                                            if (detonator) {
                                                detonatorFinished();
                                            } else {
                                                selectorFinished();
                                            }
                                        }))));
}

void GameScene::stopDetonatorTimer() {
    if (modeTimer) modeTimer->setVisible(false);
    if (isDetonatorType() || isSelectorType()) timerNode->stopActionByTag(kMoveTimerTag);
}

void GameScene::detonatorFinished() {
    gameover(false);
}

void GameScene::selectorFinished() {
    assignRandomTile();
}

void GameScene::reenableSelectorTimer() {
    if (isTimedMoveType()) startDetonatorTimer();
}
