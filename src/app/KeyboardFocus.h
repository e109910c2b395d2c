#pragma once
// Keyboard play of the menus and panels: Tab and the arrow keys move a visible focus between the
// scene's visible controls, Enter or Space taps the focused one (START when nothing is focused).
// The focus stays on a control while it is shown, so a toggle or a page arrow can be pressed
// again; once the control goes, the focus goes with it. The tap goes straight to the scene's own
// tap handler, so a game's record keeps the key alone and its replay taps once.

#include <functional>
#include <string>

#include "engine/core/Input.h"

class InspectableScene;
namespace engine {
class Node;
class LayerColor;
struct Vec2;
} // namespace engine

class KeyboardFocus {
public:
    /// owner: the scene the focus mark is drawn in; tap: the scene's tap handler.
    KeyboardFocus(engine::Node& owner, const InspectableScene& scene, std::function<void(engine::Vec2)> tap)
        : owner_(owner), scene_(scene), tap_(std::move(tap)) {}

    /// Handles a pressed key; arrowsAreSwipes leaves the arrow keys to the board. True when used.
    bool keyPressed(engine::KeyCode key, bool arrowsAreSwipes);
    /// The focused control's name, empty when none is focused (or it is gone from the screen).
    std::string focusedName() const;
    /// Keeps the mark on the focused control; drops the focus and hides the mark when the
    /// control is gone. Runs every frame while something is focused.
    void refreshMark();
    /// The mark drawn over the focused control (null before the first focus), for tools.
    const engine::LayerColor* mark() const { return mark_; }

private:
    void move(int step);

    engine::Node& owner_;
    const InspectableScene& scene_;
    std::function<void(engine::Vec2)> tap_;
    std::string focused_;
    engine::LayerColor* mark_ = nullptr;
};
