#pragma once
// Small measuring helpers the play scene's parts share.

#include <cmath>
#include <vector>

#include "engine/core/Node.h"
#include "engine/graphics/Label.h"

namespace scenelayout {

/// numerator / denominator, or 1 when the denominator cannot be measured (zero or less).
inline float ratio(float numerator, float denominator) {
    return denominator > 0.0f ? numerator / denominator : 1.0f;
}

/// Scale that makes a node of `natural` height `wanted` tall; 1 when it cannot be measured.
inline float scaleForHeight(float wanted, float natural) {
    return natural > 0.0f && wanted > 0.0f ? wanted / natural : 1.0f;
}

/// Shrinks label (never grows it) so that it is at most maxWidth wide. One step, no search, so
/// it always ends; a label that cannot be measured keeps its scale.
inline void shrinkToWidth(engine::Label* label, float maxWidth) {
    const float width = label->getContentSize().width * std::fabs(label->getScaleX());
    if (!(width > maxWidth) || !(maxWidth > 0.0f) || !std::isfinite(width)) return;
    label->setScale(label->getScaleX() * maxWidth / width);
}

inline void setAllVisible(const std::vector<engine::Node*>& nodes, bool visible) {
    for (engine::Node* node : nodes)
        if (node) node->setVisible(visible);
}

} // namespace scenelayout
