#pragma once
// The play scene's heads-up display around the board: the settings button and the in-game
// switches, the level tab, the goal's progress tab and label, and the HUD's mode-icon squares.

#include <vector>

#include "engine/core/Types.h"

namespace engine {
class Label;
class Sprite;
class SkeletonAnimation;
} // namespace engine

struct Hud {
    /// Top right: opens and closes the pause panel ("settings.skel").
    engine::SkeletonAnimation* settingsButton = nullptr;
    /// In-game toggles along the bottom ("pauseButtons.skel"); null on iPad-like screens.
    engine::SkeletonAnimation* musicToggle = nullptr;
    engine::SkeletonAnimation* sfxToggle = nullptr;
    engine::SkeletonAnimation* vibrateToggle = nullptr;
    /// The toggles that exist, so the panels can hide and show them together.
    std::vector<engine::SkeletonAnimation*> inGameToggles;
    /// The tab goalCaption sits on, above the progress label.
    engine::Sprite* progressTab = nullptr;
    /// The tab naming the level ("LEVEL", "DAILY" or the endless mode) with its number square.
    engine::Sprite* levelTab = nullptr;
    /// levelTab's caption, a child of the tab.
    engine::Label* levelCaption = nullptr;
    /// The level number (or daily slot) beside levelTab; hidden in endless play.
    engine::Sprite* levelNumberSquare = nullptr;
    engine::Color3B levelTabColour;

    bool showGoalInProgress = true;
    engine::Label* progressLabel = nullptr;
    /// The progress label's standard scale; long texts shrink below it to fit the screen.
    float progressScale = 1.0f;
    engine::Label* goalCaption = nullptr;

    /// The HUD's mode-icon squares in creation order; each holds its icon as child kIconTag.
    std::vector<engine::Sprite*> modeIconSquares;
    /// Every number square the scene made (HUD and panel).
    std::vector<engine::Sprite*> numberSquares;
    /// Where the first HUD mode-icon square goes.
    engine::Vec2 iconRowOrigin;
};
