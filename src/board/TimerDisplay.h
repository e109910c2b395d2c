#pragma once
// The mode timers on screen: the panic countdown above the centre tile with its stopwatch, and
// the per-move fuse of detonator and selector games beneath it. The rules keep the time; this
// plays it. Every timer action runs on one node under its tag, so pausing that node pauses them
// all (the scene also runs its start-of-play sequences there). Owned by the play scene.

namespace rules {
struct BoardState;
}

namespace engine {
class Label;
class Node;
class SkeletonAnimation;
} // namespace engine

#include <cstdint>

#include "board/RulesTrace.h"

class GameApp;
struct BoardView;

class TimerDisplay {
public:
    /// What the timers need of the scene they play in.
    class Host {
    public:
        virtual GameApp* timerApp() const = 0;
        /// The node the timer node is a child of.
        virtual engine::Node& timerLayer() = 0;
        virtual int32_t timerGoalType() const = 0;
        /// The game has ended: no timer starts.
        virtual bool timersHeld() const = 0;
        /// Just before a timer hands the rules an input.
        virtual void traceTimerInput(RulesInput::Kind kind) = 0;
        /// The panic countdown reached zero: the game is lost.
        virtual void panicRanOut() = 0;
        /// The per-move fuse ran out (a detonator's loses, a selector's places the tile).
        virtual void fuseRanOut(bool detonator) = 0;

    protected:
        ~Host() = default;
    };

    TimerDisplay(rules::BoardState& board, const BoardView& view, Host& host)
        : board_(board), view_(view), host_(host) {}
    TimerDisplay(const TimerDisplay&) = delete;
    TimerDisplay& operator=(const TimerDisplay&) = delete;

    /// Makes the node every timer runs on, a child of the scene.
    void makeNode();
    /// The countdown label, its stopwatch and (in timed-move games) the fuse, laid out around
    /// the centre tile.
    void build();

    /// The panic countdown: shows the time left and ticks it until it stops or runs out.
    void startPanic();
    void tickPanic();
    void stopPanic();
    /// The countdown label's text: the time left as the board holds it.
    void showTimeLeft();
    void playCountdownSound();
    /// The per-move fuse, restarted at every move; a running one is replaced, never stacked.
    void startMoveTimer();
    void stopMoveTimer();
    /// The next move's fuse, in timed-move games only.
    void restartMoveTimer();
    /// A scene rebuilt from a saved board: the countdown and the fuse go on from the board's
    /// clocks (nothing is struck or reset), as they stood when it was saved.
    void resumeFromBoard();

    engine::Node* node = nullptr;
    engine::Label* label = nullptr;
    engine::SkeletonAnimation* modeTimer = nullptr;
    /// The small looping stopwatch beside the label (its child).
    engine::SkeletonAnimation* panicStopwatch = nullptr;
    int panicSfxId = -1;
    /// Action tags on node.
    static constexpr int kMoveTimerTag = 1;
    static constexpr int kPanicTickTag = 2;
    static constexpr int kCountdownSoundTag = 3;

private:
    bool timedMoveGame() const;

    rules::BoardState& board_;
    const BoardView& view_;
    Host& host_;
};
