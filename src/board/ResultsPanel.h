#pragma once
// The results of a game, sliding in from the left once it ends: the title (won, lost, the
// daily count), the best score of endless play, the quit and next-or-restart buttons; and what
// a result records and reports (best scores, leaderboards, achievements, level analytics).
// Owned by the play scene.

#include <string>

namespace engine {
class Label;
class Node;
class Sprite;
class SkeletonAnimation;
} // namespace engine

class GameApp;
struct BoardView;
struct Hud;
namespace rules {
struct BoardState;
}

class ResultsPanel {
public:
    /// The game the results report on.
    struct Game {
        bool won = false;
        int levelIndex = 0;
        bool endless = false;
        bool daily = false;
    };
    /// What the results need of the scene they show in.
    class Host {
    public:
        virtual GameApp* resultsApp() const = 0;
        /// The node the results' elements are children of.
        virtual engine::Node& resultsLayer() = 0;
        virtual Game resultsGame() const = 0;
        /// Forever tints node through the rows' colours.
        virtual void tintThroughRows(engine::Node* node, float period) = 0;

    protected:
        ~Host() = default;
    };

    ResultsPanel(const rules::BoardState& board, const BoardView& view, Hud& hud, Host& host)
        : board_(board), view_(view), hud_(hud), host_(host) {}
    ResultsPanel(const ResultsPanel&) = delete;
    ResultsPanel& operator=(const ResultsPanel&) = delete;

    void buildResultsPanel();
    void showEndlessResults(engine::Label* title);
    void showCampaignResults(engine::Label* title);
    /// Slides one results element in from one screen width to the left.
    void gameoverUIMovement(engine::Node* node);

    engine::SkeletonAnimation* resultsQuitButton = nullptr;
    engine::SkeletonAnimation* resultsNextButton = nullptr;
    /// The results title's text once the results panel shows; empty before.
    std::string resultsTitle;
    /// The rest of the results panel; null until the game ends (the best-score elements exist
    /// in endless play only, the underline outside it).
    engine::Label* resultsTitleLabel = nullptr;
    engine::Sprite* resultsUnderline = nullptr;
    engine::Label* bestCaption = nullptr;
    engine::Sprite* bestTab = nullptr;
    engine::Label* bestValueLabel = nullptr;

private:
    Game game() const { return host_.resultsGame(); }

    const rules::BoardState& board_;
    const BoardView& view_;
    /// The HUD's progress elements slide over to the results.
    Hud& hud_;
    Host& host_;
};
