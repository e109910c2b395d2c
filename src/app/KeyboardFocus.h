#pragma once
// Keyboard play of the menus and panels. The arrow keys move a visible focus to the nearest
// control on screen in their direction (and stay put at the edge); Tab and Shift+Tab go round in
// reading order; Enter or Space taps the focused control. A panel's main action (START, the
// results' next, resume) is where the focus starts and what Enter presses with nothing focused.
// The focus stays on a control while it is shown, so a toggle or a page arrow can be pressed
// again; once the control goes, the focus goes with it. The tap goes straight to the scene's own
// tap handler, so a game's record keeps the key alone and its replay taps once.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Types.h"

class InspectableScene;
namespace engine {
class Node;
class LayerColor;
} // namespace engine

class KeyboardFocus {
public:
    /// owner: the scene the focus mark is drawn in; tap: the scene's tap handler.
    KeyboardFocus(engine::Node& owner, const InspectableScene& scene, std::function<void(engine::Vec2)> tap)
        : owner_(owner), scene_(scene), tap_(std::move(tap)) {}
    KeyboardFocus(const KeyboardFocus&) = delete;
    KeyboardFocus& operator=(const KeyboardFocus&) = delete;

    /// Handles a pressed key; arrowsAreSwipes leaves the arrow keys to the board. True when used.
    bool keyPressed(engine::KeyCode key, bool arrowsAreSwipes);
    /// The focused control's name, empty when none is focused (or it is gone from the screen).
    std::string focusedName() const;
    /// Keeps the mark on the focused control; drops the focus and hides the mark when the
    /// control is gone. Runs every frame while something is focused.
    void refreshMark();
    /// The mark drawn over the focused control (null before the first focus), for tools.
    const engine::LayerColor* mark() const { return mark_; }

    /// The game ended under the player's fingers: the keys still coming are meant for the board,
    /// so every key is dropped until the controls that come up are on screen and have stood
    /// still a moment; then the panel starts unfocused.
    void holdKeysUntilSettled();
    /// Keys are being dropped (see holdKeysUntilSettled).
    bool holdingKeys() const { return holding_; }

    struct Shown {
        std::string name;
        engine::Rect box; // screen points
    };

private:
    void settle(float dt);

    engine::Node& owner_;
    const InspectableScene& scene_;
    std::function<void(engine::Vec2)> tap_;
    std::string focused_;
    engine::LayerColor* mark_ = nullptr;

    bool holding_ = false;
    double heldSince_ = 0.0; // game seconds
    float heldFor_ = 0.0f;
    float stillFor_ = 0.0f;
    std::vector<Shown> lastSeen_;
};
