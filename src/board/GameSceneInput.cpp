// Where a touch goes when it begins: the on-screen controls first, otherwise it may swipe. Also
// the back key, the in-game toggles and leaving the scene.

#include <string>

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "engine/core/Director.h"
#include "engine/core/Input.h"
#include "engine/graphics/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "handover/SceneHandOver.h"

namespace {

bool shownOnScreen(const engine::Node* node) {
    for (const engine::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// A control takes a tap only while it is shown, fully faded in, and under the finger.
bool isHit(const engine::Node* node, engine::Vec2 location) {
    if (!node || !shownOnScreen(node) || node->getOpacity() != 255) return false;
    engine::Rect box = node->getBoundingBox();
    if (const engine::Node* parent = node->getParent()) box = parent->nodeToWorldTransform().applyToRect(box);
    return box.containsPoint(location);
}

std::string skinFor(const char* name, bool on) {
    return std::string(name) + (on ? "On" : "Off");
}

engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    return engine::Vec2(box.getMidX(), box.getMidY());
}

void setSkinIfThere(engine::SkeletonAnimation* button, const std::string& skin) {
    if (!button) return;
    button->setSkin(skin);
    button->setSlotsToSetupPose();
}

} // namespace

void GameScene::screenTapped(engine::Vec2 location) {
    // 1. The settings button: the pre-game settings before play, the pause panel during it.
    if (isHit(settingsButton, location)) {
        touchConsumed = true;
        const bool beforePlay = startButton && startButton->getTag() == kStartWaiting;
        if (beforePlay) {
            const bool fromTutorial = tutorialOverlay && (tutorialOverlay->isVisible() || overlayWasVisible);
            if (fromTutorial) {
                const bool open = !overlayWasVisible;
                buttonPressSpine(
                    settingsButton, [this, open] { settingsToggleTutorial(open); }, true);
            } else {
                const bool toSettings = startButton->isVisible();
                buttonPressSpine(
                    settingsButton, [this, toSettings] { settingsTogglePregame(toSettings); }, true);
            }
            return;
        }
        const bool showing = pausePanel && pausePanel->isVisible();
        if (!showing) {
            // Stop the clocks now, before the press effect has run its course.
            timerNode->pause();
            timerNode->setVisible(false);
            app->pauseSfx(panicSfxId);
        }
        buttonPressSpine(
            settingsButton,
            [this, showing] {
                // A game that ended meanwhile keeps its results on screen.
                if (gameEnded) return;
                showInstructionsOrSettings(!showing);
            },
            true);
        return;
    }

    // 2. The in-game toggles.
    if (isHit(musicToggle, location)) {
        touchConsumed = true;
        buttonPressSpine(
            musicToggle, [this] { musicPressed(); }, true);
        return;
    }
    if (isHit(sfxToggle, location)) {
        touchConsumed = true;
        // sfxPressed plays the press sound itself, once the new setting applies.
        buttonPressSpine(
            sfxToggle, [this] { sfxPressed(); }, false);
        return;
    }
    if (isHit(vibrateToggle, location)) {
        touchConsumed = true;
        buttonPressSpine(
            vibrateToggle, [this] { vibratePressed(); }, true);
        return;
    }

    // 3. The tutorial panel takes every tap while it accepts them.
    if (tutorialTapped()) return;

    // 4. The panel over the board takes every tap while it is up.
    if (pausePanel && pausePanel->isVisible()) {
        touchConsumed = true;
        if (isHit(panelQuitButton, location)) {
            buttonPressSpine(
                panelQuitButton, [this] { quitScene(); }, true);
        } else if (isHit(panelRestartButton, location)) {
            buttonPressSpine(
                panelRestartButton, [this] { restartScene(); }, true);
        } else if (isHit(panelMusicToggle, location)) {
            buttonPressSpine(
                panelMusicToggle, [this] { musicPressed(); }, true);
        } else if (isHit(panelSfxToggle, location)) {
            buttonPressSpine(
                panelSfxToggle, [this] { sfxPressed(); }, false);
        } else if (startButton && startButton->getTag() == kStartWaiting) {
            if (startButton->isVisible()) {
                if (isHit(startButton, location)) startButtonPressed();
            } else {
                app->playButtonPressSfx();
                // Settings opened over the tutorial close back to the tutorial, never to START.
                if (overlayWasVisible) {
                    settingsToggleTutorial(false);
                } else {
                    settingsTogglePregame(false);
                }
            }
        } else {
            app->playButtonPressSfx();
            showInstructionsOrSettings(false);
        }
        return;
    }

    // 5. The results.
    if (gameEnded) {
        if (isHit(resultsNextButton, location)) {
            touchConsumed = true;
            buttonPressSpine(
                resultsNextButton, [this] { resultsNextPressed(); }, true);
            return;
        }
        if (isHit(resultsQuitButton, location)) {
            touchConsumed = true;
            buttonPressSpine(
                resultsQuitButton, [this] { quitScene(); }, true);
            return;
        }
    }

    // 6. No control claims this touch, so it may become a swipe.
    touchConsumed = false;
}

void GameScene::installKeyListener() {
    engine::KeyListener listener;
    listener.onKeyReleased = [this](engine::KeyCode key) {
        if (key == engine::KeyCode::Back) backKeyReleased();
    };
    engine::Director::get().getEventDispatcher().addKeyListener(this, std::move(listener));
}

void GameScene::backKeyReleased() {
    if (app->hourglassOverlay || !inputEnabled) return;
    if (gameEnded) {
        if (resultsQuitButton) screenTapped(centreOf(resultsQuitButton));
        return;
    }
    if (settingsButton) screenTapped(centreOf(settingsButton));
}

void GameScene::restartScene() {
    // A countdown sound paused with the panel would otherwise come back with the next resume-all.
    app->stopSfx(panicSfxId);
    panicSfxId = -1;
    handover::startGameScene();
}

void GameScene::quitScene() {
    app->stopSfx(panicSfxId);
    panicSfxId = -1;
    handover::startTitleScene();
}

void GameScene::musicPressed() {
    const bool on = app->toggleMusic();
    setSkinIfThere(panelMusicToggle, skinFor("music", on));
    setSkinIfThere(musicToggle, skinFor("music", on));
}

void GameScene::sfxPressed() {
    const bool on = app->toggleSfx();
    setSkinIfThere(panelSfxToggle, skinFor("sfx", on));
    setSkinIfThere(sfxToggle, skinFor("sfx", on));
    app->playButtonPressSfx();
}

void GameScene::vibratePressed() {
    const bool on = app->toggleHaptics();
    setSkinIfThere(vibrateToggle, skinFor("vibrate", on));
}
