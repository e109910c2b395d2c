// Where a touch goes when it begins: the on-screen controls first, otherwise it may swipe. Also
// the back key, the in-game toggles and leaving the scene.

#include <string>

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "board/HintMarker.h"
#include "board/PlayPhase.h"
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

engine::Vec2 worldCentreOf(const engine::Node* node) {
    engine::Rect box = node->getBoundingBox();
    if (const engine::Node* parent = node->getParent()) box = parent->nodeToWorldTransform().applyToRect(box);
    return engine::Vec2(box.getMidX(), box.getMidY());
}

void setSkinIfThere(engine::SkeletonAnimation* button, const std::string& skin) {
    if (!button) return;
    button->setSkin(skin);
    button->setSlotsToSetupPose();
}

} // namespace

// Where a tap goes: the first row whose phases include the current one, whose START column
// matches, whose condition holds and whose control is hit (a row without a control takes a tap
// anywhere). Order matters: the buttons over everything first, then the tutorial's panel, the
// panel over the board, the results.
namespace {
constexpr PhaseSet kAll = kAnyPhase;
constexpr PhaseSet kEnded = phasesOf(PlayPhase::Ended);
} // namespace

#define NUMBREL_CONTROL(member) [](const GameScene& s) -> const engine::Node* { return s.member; }
const GameScene::TapRoute GameScene::kTapRoutes[] = {
    // control, phases, before or after START, what must be up, action
    {NUMBREL_CONTROL(hud_.settingsButton), kAll, TapStart::Either, kAlways, &GameScene::settingsTapped},
    {NUMBREL_CONTROL(hud_.musicToggle), kAll, TapStart::Either, kAlways, &GameScene::musicTapped},
    {NUMBREL_CONTROL(hud_.sfxToggle), kAll, TapStart::Either, kAlways, &GameScene::sfxTapped},
    {NUMBREL_CONTROL(hud_.vibrateToggle), kAll, TapStart::Either, kAlways, &GameScene::vibrateTapped},
    // The tutorial panel takes every tap while it accepts them (also after START: the second
    // level explains its first lock-out, a level may introduce a tile kind).
    {nullptr, kAll, TapStart::Either, kTutorialTakesTaps, &GameScene::passTapToTutorial},
    // The panel over the board takes every tap while it is up: before START it is the
    // instructions panel (a tutorial level that ended never had START), after it the pause panel.
    {NUMBREL_CONTROL(panel.panelQuitButton), kAll, TapStart::Either, kPanelUp, &GameScene::panelQuitTapped},
    {NUMBREL_CONTROL(panel.panelRestartButton), kAll, TapStart::Either, kPanelUp, &GameScene::panelRestartTapped},
    {NUMBREL_CONTROL(panel.panelMusicToggle), kAll, TapStart::Either, kPanelUp, &GameScene::panelMusicTapped},
    {NUMBREL_CONTROL(panel.panelSfxToggle), kAll, TapStart::Either, kPanelUp, &GameScene::panelSfxTapped},
    {NUMBREL_CONTROL(panel.startButton), kAll, TapStart::Before, kInstructionsUp, &GameScene::startButtonPressed},
    {nullptr, kAll, TapStart::Before, kInstructionsUp, &GameScene::swallowTap},
    {nullptr, kAll, TapStart::Before, kPregameSettingsUp, &GameScene::closePregameSettings},
    {nullptr, kAll, TapStart::After, kPanelUp, &GameScene::closePausePanel},
    {NUMBREL_CONTROL(results.resultsNextButton), kEnded, TapStart::Either, kAlways, &GameScene::resultsNextTapped},
    {NUMBREL_CONTROL(results.resultsQuitButton), kEnded, TapStart::Either, kAlways, &GameScene::resultsQuitTapped},
};
#undef NUMBREL_CONTROL

void GameScene::screenTapped(engine::Vec2 location) {
    // What is up now, read once for the whole table.
    const PhaseSet phase = phaseBit(phase_);
    const bool beforeStart = awaitingStart();
    uint8_t up = 0;
    if (panel.shown) up |= panel.settingsShown ? kPregameSettingsUp | kPanelUp : kInstructionsUp | kPanelUp;
    if (tutorial.tutorialTakesTaps()) up |= kTutorialTakesTaps;
    for (const TapRoute& route : kTapRoutes) {
        if ((route.phases & phase) == 0 || (route.needs & up) != route.needs) continue;
        if (route.start != TapStart::Either && (route.start == TapStart::Before) != beforeStart) continue;
        if (route.control && !isHit(route.control(*this), location)) continue;
        touchConsumed = true;
        (this->*route.action)();
        return;
    }
    // No control claims this touch, so it may become a swipe.
    touchConsumed = false;
}

void GameScene::setPhase(PlayPhase next) {
    if (phase_ == PlayPhase::Ended) {
        // The end is final; only a START pressed on an ended tutorial level's panel still counts.
        if (next == PlayPhase::Playing) endedBeforeStart_ = false;
        return;
    }
    if (next == PlayPhase::Ended) endedBeforeStart_ = awaitingStart();
    phase_ = next;
}

void GameScene::settingsTapped() {
    // Before START: the instructions' settings view, or the panel over the tutorial.
    if (awaitingStart()) {
        const bool fromTutorial = tutorial.tutorialOverlay && (tutorial.tutorialOverlay->isVisible() || panel.overlayWasVisible);
        if (fromTutorial) {
            const bool open = !panel.overlayWasVisible;
            buttonPressSpine(
                hud_.settingsButton, [this, open] { panel.settingsToggleTutorial(open); }, true);
        } else {
            const bool toSettings = !panel.settingsShown;
            buttonPressSpine(
                hud_.settingsButton, [this, toSettings] { panel.settingsTogglePregame(toSettings); }, true);
        }
        return;
    }
    // During play: the pause panel.
    const bool showing = panel.shown;
    if (!showing) {
        // Stop the clocks now, before the press effect has run its course.
        timers.node->pause();
        timers.node->setVisible(false);
        app->pauseSfx(timers.panicSfxId);
    }
    buttonPressSpine(
        hud_.settingsButton,
        [this, showing] {
            // A game that ended meanwhile keeps its results on screen.
            if (gameEnded()) return;
            panel.showInstructionsOrSettings(!showing);
        },
        true);
}

void GameScene::musicTapped() {
    buttonPressSpine(
        hud_.musicToggle, [this] { musicPressed(); }, true);
}

void GameScene::sfxTapped() {
    // sfxPressed plays the press sound itself, once the new setting applies.
    buttonPressSpine(
        hud_.sfxToggle, [this] { sfxPressed(); }, false);
}

void GameScene::vibrateTapped() {
    buttonPressSpine(
        hud_.vibrateToggle, [this] { vibratePressed(); }, true);
}

void GameScene::panelQuitTapped() {
    buttonPressSpine(
        panel.panelQuitButton, [this] { quitScene(); }, true);
}

void GameScene::panelRestartTapped() {
    buttonPressSpine(
        panel.panelRestartButton, [this] { restartScene(); }, true);
}

void GameScene::panelMusicTapped() {
    buttonPressSpine(
        panel.panelMusicToggle, [this] { musicPressed(); }, true);
}

void GameScene::panelSfxTapped() {
    buttonPressSpine(
        panel.panelSfxToggle, [this] { sfxPressed(); }, false);
}

void GameScene::swallowTap() {}

void GameScene::closePregameSettings() {
    app->playButtonPressSfx();
    // Settings opened over the tutorial close back to the tutorial, never to START.
    if (panel.overlayWasVisible) {
        panel.settingsToggleTutorial(false);
    } else {
        panel.settingsTogglePregame(false);
    }
}

void GameScene::closePausePanel() {
    app->playButtonPressSfx();
    panel.showInstructionsOrSettings(false);
}

void GameScene::resultsNextTapped() {
    buttonPressSpine(
        results.resultsNextButton, [this] { resultsNextPressed(); }, true);
}

void GameScene::resultsQuitTapped() {
    buttonPressSpine(
        results.resultsQuitButton, [this] { quitScene(); }, true);
}

void GameScene::installKeyListener() {
    engine::KeyListener listener;
    listener.onKeyReleased = [this](engine::KeyCode key) {
        if (key == engine::KeyCode::Back) backKeyReleased();
    };
    keyFocus = std::make_unique<KeyboardFocus>(*this, *this, [this](engine::Vec2 p) { screenTapped(p); });
    listener.onKeyPressed = [this](engine::KeyCode key) {
        if (app->hourglassOverlay || !inputEnabled) return;
        if (key == engine::KeyCode::Help) {
            HintMarker::request(*this);
            return;
        }
        if (keyFocus->keyPressed(key, boardTakesArrowKeys())) return;
        // With nothing focused, Enter or Space is a tap on the tutorial's resting text panel.
        const bool press = key == engine::KeyCode::Enter || key == engine::KeyCode::Space;
        if (press && tutorial.tutorialTakesTaps() && tutorial.tutorialPanel)
            screenTapped(worldCentreOf(tutorial.tutorialPanel));
    };
    engine::Director::get().getEventDispatcher().addKeyListener(this, std::move(listener));
}

void GameScene::backKeyReleased() {
    if (app->hourglassOverlay || !inputEnabled) return;
    if (gameEnded()) {
        if (results.resultsQuitButton) screenTapped(centreOf(results.resultsQuitButton));
        return;
    }
    if (hud_.settingsButton) screenTapped(centreOf(hud_.settingsButton));
}

void GameScene::restartScene() {
    // A countdown sound paused with the panel would otherwise come back with the next resume-all.
    app->stopSfx(timers.panicSfxId);
    timers.panicSfxId = -1;
    handover::startGameScene();
}

void GameScene::quitScene() {
    app->stopSfx(timers.panicSfxId);
    timers.panicSfxId = -1;
    handover::startTitleScene();
}

void GameScene::musicPressed() {
    const bool on = app->toggleMusic();
    setSkinIfThere(panel.panelMusicToggle, skinFor("music", on));
    setSkinIfThere(hud_.musicToggle, skinFor("music", on));
}

void GameScene::sfxPressed() {
    const bool on = app->toggleSfx();
    setSkinIfThere(panel.panelSfxToggle, skinFor("sfx", on));
    setSkinIfThere(hud_.sfxToggle, skinFor("sfx", on));
    app->playButtonPressSfx();
}

void GameScene::vibratePressed() {
    const bool on = app->toggleHaptics();
    setSkinIfThere(hud_.vibrateToggle, skinFor("vibrate", on));
}

bool GameScene::boardTakesArrowKeys() const {
    return phase_ == PlayPhase::Playing || phase_ == PlayPhase::Tutorial;
}
