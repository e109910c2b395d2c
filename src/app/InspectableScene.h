#pragma once
// What a scene tells tools about itself (the simulator's dump, automation): the controls a
// player can tap by their member names, the one a panel is for, and the title scene's visible
// page.

#include <string>
#include <utility>
#include <vector>

namespace engine {
class Node;
}

class InspectableScene {
public:
    virtual ~InspectableScene() = default;
    /// Tappable controls by member name; the caller skips the ones not visible.
    virtual std::vector<std::pair<std::string, const engine::Node*>> tappableControls() const = 0;
    /// "title", "levels", "options", "endless", "credits", "training"; empty for other scenes.
    virtual std::string visiblePageName() const { return {}; }
    /// The control the panel shown is for (START, the results' next, resume), by member name:
    /// the keyboard focus starts there and Enter presses it with nothing focused. Empty: none.
    virtual std::string mainControl() const { return {}; }
};
