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

class GameScene;

class ResultsPanel {
public:
    explicit ResultsPanel(GameScene& scene) : scene_(scene) {}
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
    GameScene& scene_;
};
