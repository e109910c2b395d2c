#pragma once
// A read-only look into a play scene, for tests and tools: the rules' board, the board view,
// the HUD, each panel and timer as they stand, and the scene's own flags. Made by
// GameScene::probe(); it holds references, so it lives no longer than the scene.

#include <cstdint>

namespace rules {
struct BoardState;
}

namespace scenery {
class AnimatedBackground;
}

struct BoardView;
struct Hud;
class InstructionPanel;
class NotificationQueue;
class ResultsPanel;
class TimerDisplay;
class TutorialScript;

struct GameSceneProbe {
    const rules::BoardState& board;
    const BoardView& view;
    const Hud& hud;
    const TutorialScript& tutorial;
    const InstructionPanel& panel;
    const ResultsPanel& results;
    const TimerDisplay& timers;
    const NotificationQueue& notifications;
    const scenery::AnimatedBackground& background;

    int32_t goalType;
    /// 0-based campaign index, -1 in endless play.
    int32_t levelIndex;
    bool isEndlessMode;
    bool isDailyMode;
    bool gameWon;
    bool touchConsumed;
    int placementsStarted;
    /// Points a swipe must travel.
    float swipeThreshold;
};
