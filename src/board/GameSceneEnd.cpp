// The end of a game, and the note and effect sounds the rules play.

#include <string>

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "engine/core/Action.h"
#include "engine/graphics/Label.h"

void GameScene::gameover(bool success) {
    if (gameEnded) return;
    gameEnded = true;
    gameWon = success;

    // Freeze the board: no timer may fire after this and nothing more is announced.
    stopTimer();
    if (isTimedMoveType()) stopDetonatorTimer();
    if (isDetonatorType() || isPanicType()) app->stopBGM();
    timerNode->stopActionByTag(kCountdownSoundTag);
    if (notificationLabel) {
        notificationLabel->stopAllActions();
        notificationLabel->setVisible(false);
    }
}

void GameScene::playTileSfx(int note) {
    // Each perfect clear in a streak plays its run of notes two steps higher.
    const int file = note + 2 * perfectStreak - 2;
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
    if (lastClearPerfect) {
        if (perfectStreak >= 1) {
            last[0] = 6;
            last[1] = 7;
        }
        ++perfectStreak;
    } else {
        perfectStreak = 1;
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
