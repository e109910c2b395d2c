#pragma once
// The scripted tutorial of the first three levels, and the panels that explain a special tile
// the first time it reaches the centre. It plays on the scene's board and panels: fills rows,
// shows its text panel over an overlay, points with a swipe hint and waits for taps or the one
// swipe a step accepts. Owned by the play scene.

#include <string>
#include <vector>

namespace engine {
struct Size;
class Label;
class Node;
class Sprite;
class SkeletonAnimation;
} // namespace engine

class GameApp;
class GameTile;
class InstructionPanel;
struct BoardView;
struct Hud;
namespace rules {
struct BoardState;
struct Tile;
} // namespace rules

class TutorialScript {
public:
    /// What the script needs of the scene it plays on.
    class Host {
    public:
        virtual GameApp* tutorialApp() const = 0;
        /// The node the overlay is a child of, and that runs the script's timed fills.
        virtual engine::Node& tutorialLayer() = 0;
        virtual int tutorialLevel() const = 0;
        /// Whether the scene takes touches now, and switching that.
        virtual bool inputTaken() const = 0;
        virtual void takeInput(bool taken) = 0;
        /// Touches come back a moment after a panel has settled.
        virtual void handBackTouch() = 0;
        /// The scripted level is won.
        virtual void tutorialWon() = 0;
        /// The script ended in free play: the pre-game panel becomes the pause panel.
        virtual void startFreePlay() = 0;
        /// The same level again (the board locked up).
        virtual void restartLevel() = 0;
        virtual void reportLevelStart() = 0;
        /// The script put numbers on the board outside a move.
        virtual void boardSetByScript() = 0;
        virtual void showRowText(engine::Label* label, const std::string& text) = 0;

    protected:
        ~Host() = default;
    };

    TutorialScript(rules::BoardState& board, const BoardView& view, const Hud& hud, Host& host)
        : board_(board), view_(view), hud_(hud), host_(host) {}
    TutorialScript(const TutorialScript&) = delete;
    TutorialScript& operator=(const TutorialScript&) = delete;

    /// Current step of the script; -1 = no tutorial.
    int tutorialStep = -1;
    bool firstLockoutExplained = false;
    /// A tap advances the tutorial; false at the swipe steps.
    bool tutorialTapEnabled = true;
    /// Parent of the panel and the swipe hint (scene child, z 100); null until first shown.
    engine::Node* tutorialOverlay = nullptr;
    /// The text panel; its tag is 1 while it slides and 0 when it can be tapped.
    engine::Sprite* tutorialPanel = nullptr;
    engine::Label* tutorialLabel = nullptr;
    float tutorialLabelScale = 1.0f;
    float tutorialPanelY = 0.0f; ///< the panel's resting y
    /// Its two resting places: the middle of the free band below the centre tile (over the
    /// bottom row's total) and of the one above it (under the top row's total).
    float panelLowY = 0.0f;
    float panelHighY = 0.0f;
    engine::SkeletonAnimation* swipeHint = nullptr;
    engine::SkeletonAnimation* tapIcon = nullptr;
    float savedIconScale = 1.0f; ///< the first HUD mode-icon square's scale before it pulsed

    // What the play scene tells the script; every step number stays in here.
    /// A fresh game: no step, nothing explained.
    void reset();
    /// The scripted levels (0..2) start on their first step; true for one of them.
    bool startLevel(int levelIndex);
    /// A swipe step takes its one direction only; any other time every direction.
    bool acceptsSwipe(int direction) const;
    /// A swipe the script accepted reached the board: its hint goes.
    void swipeAccepted();
    /// A move ended with control back: a swipe step moves the script on.
    void moveEnded();
    /// The second level's board locked up: the script explains it (true) instead of a loss.
    bool explainLockedUpBoard();
    /// The second level's first lock-out: the script explains it on the pulsing row (true).
    bool explainFirstLockOut(int levelIndex, const std::vector<GameTile*>& row);
    /// The first special tile of its teaching level explains itself, unless a panel is up.
    void centreTileArrived(const rules::Tile& centre, int levelIndex);

    void showTutorialPanel();
    void checkTuteStatus(bool advance);
    void initialTutePanelShow();
    void tutePanelChange();
    void checkIfShowTuteTapIcon();
    void addTuteSwipe(int direction);
    void tuteLevel1Populate1();
    void tuteLevel1Populate2();
    void tuteLevel1Populate3();
    void placeTuteNumbers();
    /// Shows text in tutorialLabel from its standard scale, shrunk in 5% steps (its wrap
    /// widened by as much) while it takes five lines or more or is taller than the panel's
    /// face (a bounded number of steps: some texts never fit).
    void setTutorialText(const std::string& text);
    /// The localisation key of a step's text; null for a step without one.
    static const char* tutorialKeyForStep(int step);
    // Pieces of the steps above.
    void doTutorialStepWork(int step);
    void endTutorial();
    void restartTapIconTimer();
    /// The first HUD mode-icon square pulses while the tile range is explained.
    void startTutorialIconPulse();
    void stopTutorialIconPulse();
    void fillTutorialRow(int direction, const std::vector<int>& numbers, const std::string& labelText);

    /// The panel rests and accepts taps: every tap is the tutorial's then.
    bool tutorialTakesTaps() const;
    /// A tap on the resting panel moves the script on (one swallowed while it slides).
    void tutorialTap();

private:
    // The parts of the panel, built once per scene.
    float layOutPanelBands(float panelHeight);
    void buildPanelText(const engine::Size& panelContent, float panelHeight, float panelScale);
    void buildHints(const engine::Size& panelContent);
    /// The label's scale on the panel: X as given, Y undoing the panel's squash, so the text
    /// is drawn round whatever the panel's art does.
    void setLabelScale(float scale);
    /// The label's height on screen is more than the panel's face holds.
    bool labelTallerThanFace() const;

    rules::BoardState& board_;
    const BoardView& view_;
    const Hud& hud_;
    Host& host_;
    /// The panel's scale X over its scale Y (above 1 when its art is squashed into the band).
    float panelSquash_ = 1.0f;
    /// The wrap the standard scale uses, in the label's units.
    float standardWrap_ = 0.0f;
};
