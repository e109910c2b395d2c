#pragma once
// Small measuring helpers the menu pages share. "Width" and "height" of a node are those of its
// bounding box in its parent's space (after its scale); "content" sizes are before the scale.

#include "engine/core/Node.h"
#include "engine/core/Types.h"

namespace menus {

inline float widthOf(const engine::Node* node) {
    return node ? node->getBoundingBox().size.width : 0.0f;
}
inline float heightOf(const engine::Node* node) {
    return node ? node->getBoundingBox().size.height : 0.0f;
}
/// a / b, or `fallback` when b is zero (a missing picture measures zero).
inline float ratio(float a, float b, float fallback = 1.0f) {
    return b != 0.0f ? a / b : fallback;
}
/// The centre of a node's content, in its own space: where a centred child goes.
inline engine::Vec2 contentCentre(const engine::Node* node) {
    engine::Size size = node->getContentSize();
    return engine::Vec2(size.width / 2.0f, size.height / 2.0f);
}
/// A point of node's parent space in node's own space.
inline engine::Vec2 parentToNodeSpace(const engine::Node* node, engine::Vec2 parentPoint) {
    return node->nodeToParentTransform().inverse().apply(parentPoint);
}

} // namespace menus
