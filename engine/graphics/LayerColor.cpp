/*
 * Draws a rectangle of one colour from the node's origin to its content size; create() splits the
 * given colour into the node's colour and opacity, and draw() paints with the colour its caller
 * hands in.
 */
#include "engine/graphics/LayerColor.h"

#include "engine/core/Director.h"
#include "engine/core/DrawList.h"

namespace engine {

LayerColor::LayerColor() {
    setDefaultAnchor(Vec2(0, 0));
}

std::unique_ptr<LayerColor> LayerColor::create(Color4B color) {
    // The window size is read once, at this call; nothing here resizes the layer afterwards.
    const Size win = Director::get().getWinSize();
    return create(color, win.width, win.height);
}

std::unique_ptr<LayerColor> LayerColor::create(Color4B color, float width, float height) {
    auto layer = Node::create<LayerColor>();
    if (!layer) return nullptr;
    layer->setColor(Color3B(color.r, color.g, color.b));
    layer->setOpacity(color.a);
    layer->setContentSize(Size(width, height));
    return layer;
}

void LayerColor::draw(DrawList& list, const AffineTransform& nodeToWorld, Color4B displayed) {
    const Size size = getContentSize();
    // A zero or negative size in either direction adds no quad to the list.
    if (size.width <= 0 || size.height <= 0) return;
    Quad quad;
    quad.texture = nullptr;
    const Vec2 bl = nodeToWorld.apply({0, 0});
    const Vec2 br = nodeToWorld.apply({size.width, 0});
    const Vec2 tl = nodeToWorld.apply({0, size.height});
    const Vec2 tr = nodeToWorld.apply({size.width, size.height});
    quad.corners[0] = {bl.x, bl.y, 0, 1};
    quad.corners[1] = {br.x, br.y, 1, 1};
    quad.corners[2] = {tl.x, tl.y, 0, 0};
    quad.corners[3] = {tr.x, tr.y, 1, 0};
    quad.color = displayed;
    list.add(quad);
}

} // namespace engine
