#pragma once
// The host's short messages ("no date could be found"), drawn over the game for a few seconds
// the way a phone shows a toast. The overlay's nodes are not part of any scene: the game
// never sees them, they are only appended to each frame's draw list.

#include <memory>
#include <string>

#include "engine/core/Types.h"

namespace engine {
class DrawList;
class Label;
class LayerColor;
} // namespace engine

namespace desktop {

class ToastOverlay {
public:
    /// Seconds a message stays, fade included.
    static constexpr double kShowSeconds = 2.5;
    static constexpr double kFadeSeconds = 0.4;

    ToastOverlay();
    ~ToastOverlay();

    /// Shows text near the bottom of a screen of gameSize, replacing any message showing.
    void show(const std::string& text, engine::Size gameSize);
    /// A smaller line along the bottom edge that stays until it is replaced or hidden.
    void showSteady(const std::string& text, engine::Size gameSize);
    void hide() { drop(); }
    /// Advances the message's clock by dt seconds and appends it to list while it shows.
    void append(engine::DrawList& list, double dt);
    bool isShowing() const { return label_ != nullptr; }
    const std::string& text() const { return text_; }

private:
    void drop();
    void build(const std::string& text, engine::Size gameSize, float fontSize, float centreY);

    std::unique_ptr<engine::LayerColor> backdrop_;
    std::unique_ptr<engine::Label> label_;
    std::string text_;
    double age_ = 0.0;
    bool steady_ = false;
};

} // namespace desktop
