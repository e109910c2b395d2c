#pragma once
// A keyboard way to play: arrow keys, WASD and hjkl become the swipe a finger would make from
// the board's centre. The swipe goes through the engine's event dispatcher as an ordinary
// touch, so the game sees nothing it could not get from a real finger.

#include <functional>
#include <string>
#include <utility>

#include "engine/core/Input.h"
#include "engine/core/Types.h"

namespace desktop {

/// The swipe direction of a key, by SDL key name ("Up", "W", "k"): 0 up, 1 right, 2 down,
/// 3 left, or -1 for a key that does not swipe.
int swipeDirectionForKey(const std::string& keyName);

/// Where a swipe starts and how far it goes, in game points.
struct SwipeGesture {
    engine::Vec2 start;
    engine::Vec2 end;
};
/// A swipe from centre in direction, distance points long.
SwipeGesture swipeGesture(engine::Vec2 centre, float distance, int direction);

/// Swipe keys typed ahead. A key pressed while the board cannot take a swipe (a move still
/// animating) waits, one move ahead, and is played as soon as the board can; a later key takes
/// its place. A key that waits longer than any move lasts (the game ended, a panel came up) is
/// dropped, and so is one waiting when the play scene goes.
class SwipeKeyQueue {
public:
    /// Seconds a key may wait: longer than the longest move with its clears.
    static constexpr double kLongestWait = 2.0;

    /// A swipe key at time now: the direction to play at once, or -1 when it waits.
    int press(int direction, bool boardReady, double now);
    /// Once a frame: the waiting direction when the board takes it now, else -1.
    int poll(bool boardReady, double now);
    void clear() { waiting_ = -1; }
    /// The direction waiting, or -1.
    int waiting() const { return waiting_; }

private:
    int waiting_ = -1;
    double pressedAt_ = 0.0;
};

/// Sends the gesture as one touch: began at the start, moved half way, moved to the end,
/// ended there. touchId must not be held by a touch in progress.
void injectSwipe(engine::EventDispatcher& events, const SwipeGesture& gesture, int touchId = 0);

/// How far a keyboard swipe goes, in swipe thresholds: past the threshold in one stroke, as
/// the simulator makes its swipes.
inline constexpr float kKeySwipeLength = 1.5f;

/// The swipe keys of a front end, routed the one way every front end routes them: a key swipes
/// only on the play scene while it takes arrow keys (on its pre-game, pause and results panels
/// the arrows move the keyboard focus instead) and never while a finger or the mouse is down;
/// one pressed while a move still runs waits for it (SwipeKeyQueue). The front end still sends
/// every key to the engine as well, for the focus.
class BoardSwipeKeys {
public:
    /// touchDown: whether a finger or the mouse is on the screen now; screenSize: the game's
    /// size, whose centre is used when no play scene has a board centre.
    BoardSwipeKeys(std::function<bool()> touchDown, std::function<engine::Size()> screenSize)
        : touchDown_(std::move(touchDown)), screenSize_(std::move(screenSize)) {}

    /// A key by its desktop name, at game time now (seconds).
    void keyPressed(const std::string& keyName, double now);
    /// Once a frame: a waiting key is played when the board takes it, dropped when the play
    /// scene has gone.
    void frame(double now);
    /// The direction waiting, or -1.
    int waiting() const { return queue_.waiting(); }

private:
    bool boardTakesSwipes() const;
    void play(int direction) const;

    std::function<bool()> touchDown_;
    std::function<engine::Size()> screenSize_;
    SwipeKeyQueue queue_;
};

} // namespace desktop
