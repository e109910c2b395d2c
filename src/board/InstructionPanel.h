#pragma once
// The panel over the board: before START it explains the level's goal (a card per mode, the
// tile range, START) and has a settings view; during play it is the pause panel (restart,
// quit, the sound switches). Opening it covers the board and pauses the notifications and
// timers; closing it restores them. Owned by the play scene.

#include <string>
#include <vector>

namespace engine {
class Node;
class Sprite;
class SkeletonAnimation;
} // namespace engine

class GameScene;

class InstructionPanel {
public:
    explicit InstructionPanel(GameScene& scene) : scene_(scene) {}
    InstructionPanel(const InstructionPanel&) = delete;
    InstructionPanel& operator=(const InstructionPanel&) = delete;

    /// The panel node (a child of the scene at z 100) and everything on it.
    void createInstructionalPanels();
    /// Opens (covering the board, pausing what moves) or closes the panel.
    void showInstructionsOrSettings(bool show);
    /// Before START: the settings view instead of the instructions, or back.
    void settingsTogglePregame(bool settings);
    /// The settings view over the tutorial, opened and closed with the panel.
    void settingsToggleTutorial(bool settings);
    std::string getInstructionsTextForMode(int mode);
    engine::Sprite* addShadowToButton(engine::Node* button, engine::Node* parent, const std::string& frame);

    engine::Node* pausePanel = nullptr;
    /// One card per mode of the goal type (one or two), children of pausePanel.
    std::vector<engine::Sprite*> modeCards;
    /// START, shown in the instructions view until pressed.
    engine::Sprite* startButton = nullptr;
    engine::Sprite* startButtonShadow = nullptr;
    /// Shown only in the instructions view: the START shadow, the level tab, its number square.
    std::vector<engine::Node*> instructionItems;
    /// Shown only in the settings view: the four buttons, the range tiles and their labels.
    std::vector<engine::Node*> settingsItems;
    engine::SkeletonAnimation* panelRestartButton = nullptr;
    engine::SkeletonAnimation* panelQuitButton = nullptr;
    engine::SkeletonAnimation* panelSfxToggle = nullptr;
    engine::SkeletonAnimation* panelMusicToggle = nullptr;
    /// The tutorial overlay was up when the panel last opened.
    bool overlayWasVisible = false;
    /// The panel is up.
    bool shown = false;
    /// Before START: the settings view shows instead of the instructions.
    bool settingsShown = false;

private:
    // The parts of the panel, in the order they are built.
    void buildModeCard(int mode, float cardWidth);
    float buildStartButton(float firstCardWidth, float& startY);
    float buildLevelTab(float startScale);
    void buildSettingsView(float startY, float tabY);

    GameScene& scene_;
};
