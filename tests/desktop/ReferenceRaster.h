#pragma once
// A small software stand-in for the window's renderer, to compare pictures without a GL context:
// each quad is the renderer's two triangles (corners 0 1 2 and 2 1 3), a pixel belongs to a
// triangle when its centre is inside (on an edge, by the top-left rule, so a shared edge gives
// its pixels to one side only), the texel is the nearest one, and colours blend premultiplied
// as in the fragment shader. Same quads in the same overlapping order give the same floats.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/DrawList.h"
#include "engine/graphics/Texture.h"

namespace rendertest {

struct Pixel {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
};

class ReferenceRaster {
public:
    /// A canvas of width x height pixels; points are multiplied by scale.
    ReferenceRaster(int width, int height, float scale)
        : width_(width), height_(height), scale_(scale), pixels_(static_cast<size_t>(width * height)) {}

    void draw(const engine::Quad& quad) {
        triangle(quad, 0, 1, 2);
        triangle(quad, 2, 1, 3);
    }
    /// Every pixel the colour of an untextured quad of that colour drawn over the whole canvas
    /// (the renderer's clear to a backdrop).
    void fill(engine::Color4B color) {
        engine::Quad quad;
        quad.color = color;
        std::fill(pixels_.begin(), pixels_.end(), shade(quad, 0, 0));
    }
    /// Draws quads[order[0]], quads[order[1]], ...
    void drawInOrder(const std::vector<engine::Quad>& quads, const std::vector<size_t>& order) {
        for (size_t i : order)
            draw(quads[i]);
    }
    const std::vector<Pixel>& pixels() const { return pixels_; }
    /// Pixels something was drawn on.
    size_t coveredPixels() const {
        return static_cast<size_t>(
            std::count_if(pixels_.begin(), pixels_.end(), [](const Pixel& p) { return p.a > 0; }));
    }

private:
    struct Point {
        float x, y, u, v;
    };
    static float edge(const Point& a, const Point& b, float x, float y) {
        return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    }
    // Counter-clockwise with y up: left edges run down, top edges run right to left.
    static bool topLeft(const Point& a, const Point& b) { return b.y < a.y || (a.y == b.y && b.x < a.x); }
    static bool inside(float w, const Point& a, const Point& b) { return w > 0 || (w == 0 && topLeft(a, b)); }

    void triangle(const engine::Quad& quad, int i0, int i1, int i2) {
        auto point = [&](int i) {
            const engine::QuadVertex& c = quad.corners[i];
            return Point{c.x * scale_, c.y * scale_, c.u, c.v};
        };
        Point p0 = point(i0), p1 = point(i1), p2 = point(i2);
        float area = edge(p0, p1, p2.x, p2.y);
        if (area == 0 || !std::isfinite(area)) return;
        if (area < 0) {
            std::swap(p1, p2);
            area = -area;
        }
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({p0.x, p1.x, p2.x}))));
        const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(std::max({p0.x, p1.x, p2.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({p0.y, p1.y, p2.y}))));
        const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(std::max({p0.y, p1.y, p2.y}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
                const float w0 = edge(p1, p2, cx, cy), w1 = edge(p2, p0, cx, cy), w2 = edge(p0, p1, cx, cy);
                if (!inside(w0, p1, p2) || !inside(w1, p2, p0) || !inside(w2, p0, p1)) continue;
                const float u = (w0 * p0.u + w1 * p1.u + w2 * p2.u) / area;
                const float v = (w0 * p0.v + w1 * p1.v + w2 * p2.v) / area;
                blend(pixels_[static_cast<size_t>(y * width_ + x)], shade(quad, u, v));
            }
        }
    }

    // The fragment shader: the premultiplied texel times the premultiplied node colour.
    static Pixel shade(const engine::Quad& quad, float u, float v) {
        Pixel texel{1, 1, 1, 1};
        if (const engine::Texture* t = quad.texture) {
            const int w = t->getPixelsWide(), h = t->getPixelsHigh();
            if (w > 0 && h > 0 && t->getPixels().size() >= static_cast<size_t>(w * h * 4)) {
                const int tx = std::clamp(static_cast<int>(u * static_cast<float>(w)), 0, w - 1);
                const int ty = std::clamp(static_cast<int>(v * static_cast<float>(h)), 0, h - 1);
                const uint8_t* p = &t->getPixels()[static_cast<size_t>((ty * w + tx) * 4)];
                const float a = p[3] / 255.0f;
                texel = {p[0] / 255.0f * a, p[1] / 255.0f * a, p[2] / 255.0f * a, a};
            }
        }
        const float a = quad.color.a / 255.0f;
        return {texel.r * quad.color.r / 255.0f * a, texel.g * quad.color.g / 255.0f * a,
                texel.b * quad.color.b / 255.0f * a, texel.a * a};
    }
    static void blend(Pixel& dst, const Pixel& src) {
        const float keep = 1.0f - src.a;
        dst = {src.r + dst.r * keep, src.g + dst.g * keep, src.b + dst.b * keep, src.a + dst.a * keep};
    }

    int width_, height_;
    float scale_;
    std::vector<Pixel> pixels_;
};

} // namespace rendertest
