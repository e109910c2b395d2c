#pragma once
// The GL-free half of the shared renderer: how a draw list splits into draw calls. Header-only,
// so the headless tests check the same code the window, the page and the library run.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "engine/backends/gl/Frame.h"
#include "engine/core/DrawList.h"
#include "engine/core/Types.h"

namespace engine {

/// The area of a quad inside a screen of that size (origin bottom left), in square points: the
/// pixels a rasteriser fills for it, divided by the square of the picture's scale.
inline float coveredArea(const Quad& quad, Size screen) {
    // The quad's corners in order around it, clipped to each edge of the screen in turn.
    constexpr int kMax = 12;
    float xs[kMax], ys[kMax], nx[kMax], ny[kMax];
    const int order[4] = {0, 1, 3, 2};
    int n = 4;
    for (int i = 0; i < 4; ++i) {
        xs[i] = quad.corners[order[i]].x;
        ys[i] = quad.corners[order[i]].y;
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) return 0.0f; // GL draws nothing sane
    }
    for (int edge = 0; edge < 4 && n > 0; ++edge) {
        const auto inside = [&](float x, float y) {
            switch (edge) {
            case 0:
                return x >= 0.0f;
            case 1:
                return x <= screen.width;
            case 2:
                return y >= 0.0f;
            default:
                return y <= screen.height;
            }
        };
        const auto cross = [&](float x0, float y0, float x1, float y1, float& x, float& y) {
            const float bound = edge == 0 || edge == 2 ? 0.0f : (edge == 1 ? screen.width : screen.height);
            const float t = edge < 2 ? (bound - x0) / (x1 - x0) : (bound - y0) / (y1 - y0);
            x = x0 + (x1 - x0) * t;
            y = y0 + (y1 - y0) * t;
        };
        int m = 0;
        for (int i = 0; i < n && m + 2 <= kMax; ++i) {
            const int j = (i + 1) % n;
            const bool in0 = inside(xs[i], ys[i]), in1 = inside(xs[j], ys[j]);
            if (in0) {
                nx[m] = xs[i];
                ny[m++] = ys[i];
            }
            if (in0 != in1) {
                cross(xs[i], ys[i], xs[j], ys[j], nx[m], ny[m]);
                ++m;
            }
        }
        n = m;
        std::copy(nx, nx + n, xs);
        std::copy(ny, ny + n, ys);
    }
    float twice = 0.0f;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        twice += xs[i] * ys[j] - xs[j] * ys[i];
    }
    return std::fabs(twice) * 0.5f;
}

/// One draw call: the quads order[first] .. order[first + count - 1] of a BatchPlan, all of one
/// texture (null: untextured).
struct QuadBatch {
    const Texture* texture = nullptr;
    size_t first = 0;
    size_t count = 0;
    /// Every quad of it is opaque (untextured, full alpha): drawn without blending, which
    /// writes the same pixels at less cost.
    bool opaque = false;
};

/// How a draw list goes out in draw calls. A quad joins an earlier batch of its texture when it
/// overlaps no quad of the batches after that one: only overlapping quads' order changes what a
/// pixel shows, so the picture stays the same with fewer texture changes. Overlap is judged by
/// the quads' bounding boxes, on the safe side: a rotated or skewed quad counts with its whole
/// box, and boxes that merely touch count as overlapping. A batch stops at maxQuads (the index
/// buffer's reach).
///
/// Quads that cannot change a pixel are left out: a fully transparent one, and one lying wholly
/// inside a later opaque rectangle (an untextured, upright quad at full alpha) - that quad
/// overwrites every pixel it covers whatever was there. Given the screen's size, a first opaque
/// rectangle over all of it becomes the backdrop: the renderer clears to its colour instead of
/// drawing it. InOrder does none of this: it is the picture the others are compared with.
///
/// Kept between frames by its owner so that planning allocates nothing once warm.
class BatchPlan {
public:
    /// InOrder keeps the draw list's order: one batch per run of a texture (for comparisons).
    enum class Regrouping { AcrossTextures, InOrder };

    void build(const DrawList& list, size_t maxQuads, Regrouping regrouping = Regrouping::AcrossTextures,
               Size screen = Size()) {
        batches_.clear();
        order_.clear();
        boxes_.clear();
        members_.clear();
        hasBackdrop_ = false;
        const auto& quads = list.quads();
        if (maxQuads == 0) maxQuads = 1;
        const bool regroup = regrouping == Regrouping::AcrossTextures;
        if (regroup) {
            markHidden(quads);
            findBackdrop(quads, screen);
        } else {
            hidden_.assign(quads.size(), false);
        }
        for (size_t i = 0; i < quads.size(); ++i) {
            if (hidden_[i]) continue;
            const Box box = boxOf(quads[i]);
            const size_t target = regrouping == Regrouping::InOrder
                                      ? lastBatchIfJoinable(quads[i].texture, maxQuads)
                                      : findBatch(quads[i].texture, box, maxQuads);
            if (target == kNone) {
                batches_.push_back({quads[i].texture, 0, 0, true});
                boxes_.push_back(box);
                members_.push_back({kNone, kNone});
                link(batches_.size() - 1, i, box);
            } else {
                link(target, i, box);
            }
            QuadBatch& batch = batches_[target == kNone ? batches_.size() - 1 : target];
            batch.opaque = regroup && batch.opaque && isOpaqueRect(quads[i]);
        }
        // Lay each batch's quads out one after the other, in drawing order within the batch.
        for (size_t b = 0; b < batches_.size(); ++b) {
            batches_[b].first = order_.size();
            for (size_t q = members_[b].head; q != kNone; q = next_[q])
                order_.push_back(q);
        }
    }

    const std::vector<QuadBatch>& batches() const { return batches_; }
    /// True when the frame starts from a backdrop of color (the first quad, not in any batch).
    bool backdrop(Color4B& color) const {
        if (hasBackdrop_) color = backdrop_;
        return hasBackdrop_;
    }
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

    // An untextured quad at full alpha whose corners make an upright rectangle: it covers
    // exactly its box, and every pixel it covers ends up its colour.
    static bool isOpaqueRect(const Quad& q) {
        if (q.texture != nullptr || q.color.a != 255) return false;
        const QuadVertex* c = q.corners; // bottom-left, bottom-right, top-left, top-right
        return c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[2].x && c[1].x == c[3].x &&
               std::isfinite(c[0].x) && std::isfinite(c[0].y) && std::isfinite(c[3].x) &&
               std::isfinite(c[3].y);
    }

    // hidden_[i]: quad i changes no pixel of the frame (see the class comment).
    void markHidden(const std::vector<Quad>& quads) {
        hidden_.assign(quads.size(), false);
        for (size_t i = 0; i < quads.size(); ++i) {
            if (quads[i].color.a == 0) hidden_[i] = true;
            if (!isOpaqueRect(quads[i])) continue;
            const Box cover = boxOf(quads[i]);
            // Bounded like findBatch: a long list still plans in linear time.
            constexpr size_t kMaxQuadsBack = 512;
            for (size_t j = i > kMaxQuadsBack ? i - kMaxQuadsBack : 0; j < i; ++j) {
                if (hidden_[j]) continue;
                const Box inner = boxOf(quads[j]);
                hidden_[j] = inner.minX >= cover.minX && inner.maxX <= cover.maxX &&
                             inner.minY >= cover.minY && inner.maxY <= cover.maxY;
            }
        }
    }

    void findBackdrop(const std::vector<Quad>& quads, Size screen) {
        if (screen.width <= 0 || screen.height <= 0) return;
        size_t first = 0;
        while (first < quads.size() && hidden_[first])
            ++first;
        if (first == quads.size() || !isOpaqueRect(quads[first])) return;
        const Box box = boxOf(quads[first]);
        if (box.minX > 0 || box.minY > 0 || box.maxX < screen.width || box.maxY < screen.height) return;
        hasBackdrop_ = true;
        backdrop_ = quads[first].color;
        hidden_[first] = true;
    }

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
    std::vector<bool> hidden_;     // per quad
    bool hasBackdrop_ = false;
    Color4B backdrop_;
};

/// How many times over a frame's quads cover its screen, as a plan draws them: the area of
/// every quad drawn (inside the screen) over the screen's area, and of those drawn with
/// blending. Under a software rasteriser each blended pixel is a read, a blend and a write.
struct Overdraw {
    double drawn = 0.0;
    double blended = 0.0;
};
inline Overdraw measureOverdraw(const DrawList& list, const BatchPlan& plan, Size screen) {
    Overdraw result;
    const double screenArea = static_cast<double>(screen.width) * static_cast<double>(screen.height);
    if (screenArea <= 0) return result;
    for (const QuadBatch& batch : plan.batches()) {
        double area = 0.0;
        for (size_t i = batch.first; i < batch.first + batch.count; ++i)
            area += coveredArea(list.quads()[plan.order()[i]], screen);
        result.drawn += area / screenArea;
        if (!batch.opaque) result.blended += area / screenArea;
    }
    return result;
}

/// The batches of list in a fresh plan (tests and tools; the renderer keeps its plan).
inline BatchPlan planBatches(const DrawList& list, size_t maxQuads,
                             BatchPlan::Regrouping regrouping = BatchPlan::Regrouping::AcrossTextures,
                             Size screen = Size()) {
    BatchPlan plan;
    plan.build(list, maxQuads, regrouping, screen);
    return plan;
}

} // namespace engine
