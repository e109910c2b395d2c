#pragma once
// The GL-free half of the desktop renderer: how the game's picture sits in a window of another
// shape, and how a draw list splits into draw calls. Header-only, so the headless tests check
// the same code the window runs.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/Types.h"
#include "engine/graphics/DrawList.h"

namespace engine {

/// The largest box of the game's aspect that fits a surface, centred: the picture is scaled,
/// never stretched, and the rest of the surface is a bar.
struct Letterbox {
    float scale = 1.0f;
    float offsetX = 0.0f, offsetY = 0.0f; // from the surface's top-left corner
    float width = 0.0f, height = 0.0f;    // the picture's box on the surface

    static Letterbox fit(Size game, float surfaceWidth, float surfaceHeight) {
        Letterbox box;
        if (game.width <= 0 || game.height <= 0 || surfaceWidth <= 0 || surfaceHeight <= 0) return box;
        box.scale = std::min(surfaceWidth / game.width, surfaceHeight / game.height);
        box.width = game.width * box.scale;
        box.height = game.height * box.scale;
        box.offsetX = (surfaceWidth - box.width) * 0.5f;
        box.offsetY = (surfaceHeight - box.height) * 0.5f;
        return box;
    }
    /// Game points (origin bottom left, y up) for surface coordinates (origin top left, y down).
    Vec2 toGame(Vec2 surface, Size game) const {
        if (scale <= 0) return surface;
        return {(surface.x - offsetX) / scale, game.height - (surface.y - offsetY) / scale};
    }
    Vec2 toSurface(Vec2 point, Size game) const {
        return {offsetX + point.x * scale, offsetY + (game.height - point.y) * scale};
    }
};

/// One draw call: `count` consecutive quads from `first`, all of one texture (null: untextured).
struct QuadBatch {
    const Texture* texture = nullptr;
    size_t first = 0;
    size_t count = 0;
};

/// Splits list into runs of one texture, in drawing order; a run longer than maxQuads (the
/// index buffer's reach) is cut into several.
inline std::vector<QuadBatch> planBatches(const DrawList& list, size_t maxQuads) {
    std::vector<QuadBatch> batches;
    const auto& quads = list.quads();
    for (size_t i = 0; i < quads.size(); ++i) {
        if (batches.empty() || batches.back().texture != quads[i].texture || batches.back().count >= maxQuads)
            batches.push_back({quads[i].texture, i, 0});
        ++batches.back().count;
    }
    return batches;
}

} // namespace engine
