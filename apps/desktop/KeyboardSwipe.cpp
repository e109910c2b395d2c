/*
 * Turns key names into swipe directions and plays them on the board as touches. A key press goes
 * through the scene checks to the queue, which either returns the direction at once or keeps it
 * for a later frame() to play. Both ways end in play(), which builds the gesture and injects it.
 */
#include "KeyboardSwipe.h"

#include <cctype>

#include "SceneProbe.h"
#include "engine/core/Director.h"

namespace desktop {

int swipeDirectionForKey(const std::string& keyName) {
    std::string key;
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
    for (char c : keyName)
        key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (key == "up" || key == "w" || key == "k") return 0;
    if (key == "right" || key == "d" || key == "l") return 1;
    if (key == "down" || key == "s" || key == "j") return 2;
    if (key == "left" || key == "a" || key == "h") return 3;
    return -1;
}

SwipeGesture swipeGesture(engine::Vec2 centre, float distance, int direction) {
    engine::Vec2 end = centre;
    switch (direction) {
    case 0:
        // y grows upwards: from (100, 200) a distance of 30 ends at (100, 230).
        end.y += distance;
        break;
    case 1:
        end.x += distance;
        break;
    case 2:
        end.y -= distance;
        break;
    default:
        end.x -= distance;
        break;
    }
    return {centre, end};
}

int SwipeKeyQueue::press(int direction, bool boardReady, double now) {
    if (direction < 0) return -1;
    // A key played at once also discards the waiting one, which would otherwise follow it out of
    // order.
    if (boardReady) {
        waiting_ = -1;
        return direction;
    }
    waiting_ = direction;
    pressedAt_ = now;
    return -1;
}

int SwipeKeyQueue::poll(bool boardReady, double now) {
    if (waiting_ < 0) return -1;
    // Age is tested before readiness, so a key pressed at 10.0 and polled at 12.5 is dropped even
    // if the board is ready.
    if (now - pressedAt_ > kLongestWait) {
        waiting_ = -1;
        return -1;
    }
    if (!boardReady) return -1;
    const int direction = waiting_;
    waiting_ = -1;
    return direction;
}

void injectSwipe(engine::EventDispatcher& events, const SwipeGesture& gesture, int touchId) {
    const engine::Vec2 halfway = (gesture.start + gesture.end) * 0.5f;
    events.touchBegan(touchId, gesture.start);
    events.touchMoved(touchId, halfway);
    events.touchMoved(touchId, gesture.end);
    events.touchEnded(touchId, gesture.end);
}

bool BoardSwipeKeys::boardTakesSwipes() const {
    return sim::playSceneTakesSwipes() && !(touchDown_ && touchDown_());
}

void BoardSwipeKeys::play(int direction) const {
    const engine::Size size = screenSize_ ? screenSize_() : engine::Size();
    // The screen's centre is the fallback that boardCentre starts from.
    float x = size.width * 0.5f, y = size.height * 0.5f;
    sim::boardCentre(x, y);
    // At 1.5 thresholds the halfway move lies at 0.75 of one, so the final move is what crosses
    // it.
    injectSwipe(engine::Director::get().getEventDispatcher(),
                swipeGesture(engine::Vec2(x, y), sim::swipeDistance() * kKeySwipeLength, direction));
}

void BoardSwipeKeys::keyPressed(const std::string& keyName, double now) {
    const int direction = swipeDirectionForKey(keyName);
    if (direction < 0 || sim::runningSceneName() != "game") return;
    // On the pre-game, pause and results panels the arrows are the focus's.
    if (!sim::playSceneTakesArrowKeys()) return;
    const int played = queue_.press(direction, boardTakesSwipes(), now);
    if (played >= 0) play(played);
}

void BoardSwipeKeys::frame(double now) {
    if (queue_.waiting() < 0) return;
    if (sim::runningSceneName() != "game") {
        queue_.clear();
        return;
    }
    const int direction = queue_.poll(boardTakesSwipes(), now);
    if (direction >= 0) play(direction);
}

} // namespace desktop
