#pragma once
// A solid-coloured rectangle, by default covering the window: screen fades, the white ground of
// every scene, the dimming behind overlays. Its anchor is the bottom-left corner, so its
// position is where that corner goes.

#include <memory>

#include "engine/core/Node.h"

namespace engine {

class LayerColor : public Node {
public:
    LayerColor();
    using Node::create;
    /// A layer of the window's size (Director::getWinSize(), points).
    static std::unique_ptr<LayerColor> create(Color4B color);
    /// A layer of the given size, points.
    static std::unique_ptr<LayerColor> create(Color4B color, float width, float height);

    void draw(DrawList& list, const AffineTransform& nodeToWorld, Color4B displayed) override;
};

} // namespace engine
