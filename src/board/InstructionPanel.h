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

#include "engine/core/Types.h"

class GameApp;
struct BoardView;
struct Hud;

class InstructionPanel {
public:
    /// The game the panel explains.
    struct Goal {
        int goalType = 0;
        int levelIndex = 0;
        bool endless = false;
        bool daily = false;
    };
    /// What the panel needs of the scene it covers.
    class Host {
    public:
        virtual GameApp* panelApp() const = 0;
        /// The node the panel is a child of.
        virtual engine::Node& panelLayer() = 0;
        virtual Goal panelGoal() const = 0;
        /// The tutorial's overlay, hidden while the panel is up; null when none was shown.
        virtual engine::Node* tutorialOverlay() const = 0;
        /// A row's label or lock icon as its lock state says.
        virtual void showRowLock(int direction) = 0;
        /// Play pauses while the panel is up and goes on when it closes.
        virtual void panelPausesPlay(bool paused) = 0;
        /// The notifications and the timers stop (and hide) while the panel is up.
        virtual void holdMovers(bool hold) = 0;
        /// A number square as the HUD makes them, a child of parent.
        virtual engine::Sprite* makeNumberSquare(int n, engine::Color3B colour, engine::Vec2 position,
                                                 const engine::Node* reference, engine::Node* parent) = 0;

    protected:
        ~Host() = default;
    };

    InstructionPanel(const BoardView& view, const Hud& hud, Host& host)
        : view_(view), hud_(hud), host_(host) {}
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

    Goal goal() const { return host_.panelGoal(); }

    const BoardView& view_;
    const Hud& hud_;
    Host& host_;
};
