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
#include "rules/MoveTimers.h"
#include "rules/Timings.h"
#include "tile/GameTile.h"

namespace {

constexpr const char* kAtlas = "spine.atlas";
constexpr const char* kCountdownSound = "panicCountdown3Seconds.mp3";
// The fuse animation is three seconds long; its time scale stretches it to the timer.
constexpr float kFuseAnimationSeconds = 3.0f;
// Above the centre tile (z 3) and the row labels (z 4).
constexpr int kTimerNodeZ = 5;

// Panic label: a quarter of the centre tile tall, just above it, starting a little left of its
// centre; the stopwatch beside it is 0.8 of the label's height.
constexpr float kPanicLabelHeight = 0.25f;
constexpr float kPanicLabelLeft = 0.1f;
constexpr float kPanicLabelGap = 0.04f;
constexpr float kStopwatchHeight = 0.8f;
// Fuse display: under the centre tile, a little lower still for the selector.
constexpr float kFuseDrop = 0.65f;
constexpr float kSelectorExtraDrop = 0.01f;

} // namespace

void GameScene::createTimerDisplays() {
    if (!timerNode) return;
    timerNode->setLocalZOrder(kTimerNodeZ);
    const float centreHeight = tileSize.height * (blankScale > 0.0f ? centreScale / blankScale : 1.0f);
    const float centreWidth = tileSize.width * (blankScale > 0.0f ? centreScale / blankScale : 1.0f);

    auto label = engine::Label::createWithBMFont("11FontNoShadow.fnt", "0.0", engine::TextHAlignment::Left);
    const float labelHeight = label->getContentSize().height;
    label->setScale(labelHeight > 0.0f ? kPanicLabelHeight * centreHeight / labelHeight : 1.0f);
    label->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    label->setColor(engine::Color3B(255, 0, 0));
    label->setPosition(centrePos.x - kPanicLabelLeft * centreWidth,
                       centrePos.y + (0.5f + kPanicLabelGap) * centreHeight);
    label->setVisible(false);
    timerLabel = timerNode->addChild(std::move(label), 0);

    // The stopwatch is the label's child, so it shows and hides with it.
    auto stopwatch = engine::SkeletonAnimation::createWithBinaryFile("panicTimer.skel", kAtlas, 1.0f);
    const engine::Rect bounds = stopwatch->getBoundingBox();
    const float watchScale = bounds.size.height > 0.0f && labelHeight > 0.0f
                                 ? kStopwatchHeight * labelHeight / bounds.size.height
                                 : 1.0f;
    stopwatch->setScale(watchScale);
    stopwatch->setPosition(-0.6f * bounds.size.width * watchScale, 0.5f * labelHeight);
    stopwatch->setAnimation(0, "idle", true);
    panicStopwatch = timerLabel->addChild(std::move(stopwatch), 0);

    if (!isTimedMoveType()) return;
    auto fuse = engine::SkeletonAnimation::createWithBinaryFile(
        isDetonatorType() ? "detonatorTimer.skel" : "selectorTimer.skel", kAtlas, 1.0f);
    fuse->setScale(centreScale);
    float drop = kFuseDrop * centreHeight;
    if (isSelectorType()) drop += kSelectorExtraDrop * centreHeight;
    fuse->setPosition(centrePos.x, centrePos.y - drop);
    fuse->setTimeScale(kFuseAnimationSeconds / rules::moveTimerSeconds(goalType));
    fuse->setVisible(false);
    modeTimer = timerNode->addChild(std::move(fuse), 1);
}

void GameScene::startTimer() {
    if (gameEnded() || !timerNode) return;
    // Started once per game; a second call replaces the countdown rather than doubling it.
    timerNode->stopActionByTag(kPanicTickTag);
    timerUpdate();
    if (gameEnded()) return;
    if (isPanicType()) {
        if (timerLabel) timerLabel->setVisible(true);
        timerNode->stopActionByTag(kCountdownSoundTag);
        const double lead = rules::countdownSoundAfter(board);
        timerNode->runAction(engine::tagged(
            kCountdownSoundTag, engine::sequence(engine::delayTime(lead),
                                                 engine::callFunc([this] { playPanicCountdownSfx(); }))));
    }
    timerNode->runAction(engine::tagged(
        kPanicTickTag, engine::repeatForever(engine::sequence(engine::delayTime(rules::timing::kPanicTick),
                                                              engine::callFunc([this] { timerUpdate(); })))));
}

void GameScene::timerUpdate() {
    const rules::PanicTick tick = rules::tickPanic(board);
    if (tick == rules::PanicTick::Stopped) {
        stopTimer();
        return;
    }
    if (timerLabel) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(board.timeLeft));
        timerLabel->setString(text);
    }
    if (tick == rules::PanicTick::Expired) {
        stopTimer();
        gameover(false);
    }
}

void GameScene::stopTimer() {
    if (timerNode) timerNode->stopActionByTag(kPanicTickTag);
    if (timerLabel) timerLabel->setVisible(false);
    if (isTimedMoveType() && modeTimer) modeTimer->setVisible(false);
    // Only a reached goal cuts the countdown sound short; the scheduled one stays scheduled.
    if (board.hasWon()) {
        app->stopSfx(panicSfxId);
        panicSfxId = -1;
    }
}

void GameScene::playPanicCountdownSfx() {
    panicSfxId = app->playSfx(kCountdownSound, false, 1.0f);
}

void GameScene::startDetonatorTimer() {
    if (gameEnded() || !timerNode) return;
    // A running fuse is replaced, never stacked.
    timerNode->stopActionByTag(kMoveTimerTag);
    if (!isTimedMoveType()) return;
    if (modeTimer) {
        modeTimer->setAnimation(0, "timer", false);
        modeTimer->setVisible(true);
    }
    const bool detonator = rules::moveTimerExpiry(goalType) == rules::MoveTimerExpiry::Loss;
    const float seconds = rules::moveTimerSeconds(goalType);
    timerNode->runAction(engine::tagged(kMoveTimerTag, engine::sequence(engine::delayTime(seconds),
                                                                        engine::callFunc([this, detonator] {
                                                                            if (detonator) {
                                                                                detonatorFinished();
                                                                            } else {
                                                                                selectorFinished();
                                                                            }
                                                                        }))));
}

void GameScene::stopDetonatorTimer() {
    if (modeTimer) modeTimer->setVisible(false);
    if (isTimedMoveType() && timerNode) timerNode->stopActionByTag(kMoveTimerTag);
}

void GameScene::detonatorFinished() {
    gameover(false);
}

void GameScene::selectorFinished() {
    // The finger that is down now must not add a second placement to this one.
    touchConsumed = true;
    assignRandomTile();
}

void GameScene::reenableSelectorTimer() {
    if (isTimedMoveType()) startDetonatorTimer();
}
