#pragma once
// The GL-free half of the desktop renderer: how the game's picture sits in a window of another
// shape, and how a draw list splits into draw calls. Header-only, so the headless tests check
// the same code the window runs.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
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

/// The frame the game lays itself out in for a window of surface's size. The game has layouts for
/// portrait shapes only, from tall phones down to 4:3 tablets: a landscape window gets a 9:16
/// phone frame of its full height, a portrait one squarer than 4:3 a 3:4 frame of its full
/// height, both centred between bars; every other window is the frame itself.
inline Size portraitFrame(Size surface) {
    if (surface.width <= 0 || surface.height <= 0) return surface;
    constexpr float kPhoneWidthPerHeight = 9.0f / 16.0f;
    constexpr float kTabletWidthPerHeight = 3.0f / 4.0f;
    constexpr float kSquarestPortrait = 1.3f; // height / width where the 4:3 layouts begin
    float widthPerHeight = 0.0f;
    if (surface.width > surface.height)
        widthPerHeight = kPhoneWidthPerHeight;
    else if (surface.height / surface.width < kSquarestPortrait)
        widthPerHeight = kTabletWidthPerHeight;
    if (widthPerHeight == 0.0f) return surface;
    return Size(std::max(1.0f, std::round(surface.height * widthPerHeight)), surface.height);
}

/// One draw call: the quads order[first] .. order[first + count - 1] of a BatchPlan, all of one
/// texture (null: untextured).
struct QuadBatch {
    const Texture* texture = nullptr;
    size_t first = 0;
    size_t count = 0;
};

/// How a draw list goes out in draw calls. A quad joins an earlier batch of its texture when it
/// overlaps no quad of the batches after that one: only overlapping quads' order changes what a
/// pixel shows, so the picture stays the same with fewer texture changes. Overlap is judged by
/// the quads' bounding boxes, on the safe side: a rotated or skewed quad counts with its whole
/// box, and boxes that merely touch count as overlapping. A batch stops at maxQuads (the index
/// buffer's reach).
///
/// Kept between frames by its owner so that planning allocates nothing once warm.
class BatchPlan {
public:
    /// InOrder keeps the draw list's order: one batch per run of a texture (for comparisons).
    enum class Regrouping { AcrossTextures, InOrder };

    void build(const DrawList& list, size_t maxQuads, Regrouping regrouping = Regrouping::AcrossTextures) {
        batches_.clear();
        order_.clear();
        boxes_.clear();
        members_.clear();
        const auto& quads = list.quads();
        if (maxQuads == 0) maxQuads = 1;
        for (size_t i = 0; i < quads.size(); ++i) {
            const Box box = boxOf(quads[i]);
            const size_t target = regrouping == Regrouping::InOrder
                                      ? lastBatchIfJoinable(quads[i].texture, maxQuads)
                                      : findBatch(quads[i].texture, box, maxQuads);
            if (target == kNone) {
                batches_.push_back({quads[i].texture, 0, 0});
                boxes_.push_back(box);
                members_.push_back({kNone, kNone});
                link(batches_.size() - 1, i, box);
            } else {
                link(target, i, box);
            }
        }
        // Lay each batch's quads out one after the other, in drawing order within the batch.
        for (size_t b = 0; b < batches_.size(); ++b) {
            batches_[b].first = order_.size();
            for (size_t q = members_[b].head; q != kNone; q = next_[q])
                order_.push_back(q);
        }
    }

    const std::vector<QuadBatch>& batches() const { return batches_; }
    /// Quad indices of the draw list in the order they are drawn; each batch is a run of it.
    const std::vector<size_t>& order() const { return order_; }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    struct Box {
        float minX, minY, maxX, maxY;
        bool overlaps(const Box& o) const { // touching included
            return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
        }
        void add(const Box& o) {
            minX = std::min(minX, o.minX);
            minY = std::min(minY, o.minY);
            maxX = std::max(maxX, o.maxX);
            maxY = std::max(maxY, o.maxY);
        }
    };
    struct Members {
        size_t head, tail; // a list through next_, in drawing order
    };

    static Box boxOf(const Quad& q) {
        Box box{q.corners[0].x, q.corners[0].y, q.corners[0].x, q.corners[0].y};
        for (const QuadVertex& c : q.corners) {
            // A corner at no real place may cover anything: the quad keeps its place in line.
            if (!std::isfinite(c.x) || !std::isfinite(c.y)) {
                constexpr float kAll = std::numeric_limits<float>::infinity();
                return {-kAll, -kAll, kAll, kAll};
            }
            box.add({c.x, c.y, c.x, c.y});
        }
        return box;
    }

    // The batch quad i may join, or kNone. Walks back from the newest batch; every batch passed
    // over is drawn after the one joined, so i must overlap none of its quads. The walk is
    // bounded, so thousands of scattered quads still plan in linear time; giving up only costs
    // a draw call.
    size_t findBatch(const Texture* texture, const Box& box, size_t maxQuads) const {
        constexpr size_t kMaxBatchesBack = 64, kMaxQuadTests = 512;
        size_t tests = 0;
        for (size_t b = batches_.size(), passed = 0; b-- > 0 && passed < kMaxBatchesBack; ++passed) {
            if (batches_[b].texture == texture && batches_[b].count < maxQuads) return b;
            if (!box.overlaps(boxes_[b])) continue; // nothing of this batch is near
            for (size_t q = members_[b].head; q != kNone; q = next_[q]) {
                if (box.overlaps(quadBoxes_[q]) || ++tests > kMaxQuadTests) return kNone;
            }
        }
        return kNone;
    }

    size_t lastBatchIfJoinable(const Texture* texture, size_t maxQuads) const {
        if (batches_.empty() || batches_.back().texture != texture || batches_.back().count >= maxQuads)
            return kNone;
        return batches_.size() - 1;
    }

    void link(size_t batch, size_t quad, const Box& box) {
        if (next_.size() <= quad) {
            next_.resize(quad + 1, kNone);
            quadBoxes_.resize(quad + 1);
        }
        next_[quad] = kNone;
        quadBoxes_[quad] = box;
        Members& m = members_[batch];
        if (m.tail == kNone)
            m.head = quad;
        else
            next_[m.tail] = quad;
        m.tail = quad;
        boxes_[batch].add(box);
        ++batches_[batch].count;
    }

    std::vector<QuadBatch> batches_;
    std::vector<size_t> order_;
    std::vector<Box> boxes_;       // per batch: the union of its quads' boxes
    std::vector<Members> members_; // per batch
    std::vector<size_t> next_;     // per quad: the next quad of its batch
    std::vector<Box> quadBoxes_;   // per quad
};

/// The batches of list in a fresh plan (tests and tools; the renderer keeps its plan).
inline BatchPlan planBatches(const DrawList& list, size_t maxQuads,
                             BatchPlan::Regrouping regrouping = BatchPlan::Regrouping::AcrossTextures) {
    BatchPlan plan;
    plan.build(list, maxQuads, regrouping);
    return plan;
}

} // namespace engine
