#pragma once
// What a frame draws: textured, coloured quads in drawing order. Nodes append to it while the
// scene is visited; a renderer (desktop, web) batches consecutive quads of one texture into one
// draw call. The headless backend builds it only when asked (renderer tests, benchmarks).

#include <cstdint>
#include <vector>

#include "engine/core/Types.h"

namespace engine {

class Texture;

struct QuadVertex {
    float x, y; // world position, points
    float u, v; // texture coordinates 0..1
};

struct Quad {
    const Texture* texture = nullptr; // null = untextured (solid colour)
    QuadVertex corners[4];            // bottom-left, bottom-right, top-left, top-right
    Color4B color;                    // multiplied with the texel; alpha premultiplied by the renderer
};

class DrawList {
public:
    void clear() { quads_.clear(); }
    void add(const Quad& quad) { quads_.push_back(quad); }
    const std::vector<Quad>& quads() const { return quads_; }
    /// Number of runs of consecutive quads sharing a texture: the draw calls a batching renderer makes.
    int batchCount() const {
        int batches = 0;
        const Texture* last = nullptr;
        bool first = true;
        for (const auto& q : quads_) {
            if (first || q.texture != last) ++batches;
            first = false;
            last = q.texture;
        }
        return batches;
    }
    void reserve(size_t n) { quads_.reserve(n); }

private:
    std::vector<Quad> quads_;
};

} // namespace engine
