/*
 * Small value types for points, sizes, rectangles, colours and affine transforms, all copied
 * freely and holding no shared state. Rectangles are stored as origin and size, with the far edges
 * computed on demand. Transforms chain through concat(), map points with apply(), and go back
 * through inverse(); applyToRect() turns a transformed rectangle into an upright one again.
 */
#pragma once
// Geometry and colour types shared by the whole engine. Units are points
// (the game's screen coordinates: origin bottom left, y up) unless a name says otherwise.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xIn, float yIn) : x(xIn), y(yIn) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    // Compares floats exactly, with no tolerance, so two results that differ only by rounding are
    // unequal.
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    // Sizes are kept as given: a negative width puts the maximum x below the minimum, and
    // containsPoint() then finds no point inside.
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    /// True when p lies inside or on the edge.
    bool containsPoint(Vec2 p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    bool intersectsRect(const Rect& r) const {
        // Looks for a gap on either axis. Touching edges count as meeting: x ranges 0 to 10 and 10
        // to 20 intersect when the y ranges do too.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    /// Smallest rectangle holding both.
    Rect unionWith(const Rect& r) const {
        float x0 = std::min(getMinX(), r.getMinX()), y0 = std::min(getMinY(), r.getMinY());
        float x1 = std::max(getMaxX(), r.getMaxX()), y1 = std::max(getMaxY(), r.getMaxY());
        // An empty rectangle still takes part through its origin, so a union with a default Rect
        // always reaches (0, 0).
        return {x0, y0, x1 - x0, y1 - y0};
    }
    constexpr bool operator==(const Rect&) const = default;
};

/// An RGB colour of 8-bit channels.
struct Color3B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t rIn, uint8_t gIn, uint8_t bIn) : r(rIn), g(gIn), b(bIn) {}
    constexpr bool operator==(const Color3B&) const = default;

    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

/// An RGBA colour of 8-bit channels.
struct Color4B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    // The defaults give opaque white, the same colour as a default Color3B.
    uint8_t a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t rIn, uint8_t gIn, uint8_t bIn, uint8_t aIn) : r(rIn), g(gIn), b(bIn), a(aIn) {}
    constexpr Color4B(Color3B c, uint8_t aIn) : r(c.r), g(c.g), b(c.b), a(aIn) {}
    constexpr bool operator==(const Color4B&) const = default;
};

/// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // The defaults form the identity, which identity() relies on when it returns an empty
    // initialiser.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// this applied after other: result(p) = this(other(p)).
    AffineTransform concat(const AffineTransform& other) const {
        AffineTransform r;
        r.a = a * other.a + c * other.b;
        r.b = b * other.a + d * other.b;
        r.c = a * other.c + c * other.d;
        r.d = b * other.c + d * other.d;
        // The other transform's offset passes through this one's linear part, so order matters:
        // scaling by 2 after moving by 3 gives tx = 6, while moving after scaling gives 3.
        r.tx = a * other.tx + c * other.ty + tx;
        r.ty = b * other.tx + d * other.ty + ty;
        return r;
    }
    AffineTransform inverse() const {
        float det = a * d - b * c;
        // A zero scale on one axis flattens the plane and cannot be undone. Returning the identity
        // avoids dividing by zero, but points then come back unchanged, so callers cannot tell
        // this case from a real inverse.
        if (det == 0.0f) return identity();
        float inv = 1.0f / det;
        AffineTransform r;
        r.a = d * inv;
        r.b = -b * inv;
        r.c = -c * inv;
        r.d = a * inv;
        // The offset is undone through the inverted linear part: with scale 2 and tx = 6, det is 4
        // and this gives -3, so 3 maps to 12 and back to 3.
        r.tx = (c * ty - d * tx) * inv;
        r.ty = (b * tx - a * ty) * inv;
        return r;
    }
    /// Bounding box of a rectangle after this transform.
    Rect applyToRect(const Rect& r) const {
        // All four corners are needed because rotation, skew or a flip can make any of them the
        // extreme one. A quarter turn with b = 1 and c = -1 takes a 4 by 2 rectangle at the origin
        // to x from -2 to 0 and y from 0 to 4.
        Vec2 p0 = apply({r.getMinX(), r.getMinY()}), p1 = apply({r.getMaxX(), r.getMinY()});
        Vec2 p2 = apply({r.getMinX(), r.getMaxY()}), p3 = apply({r.getMaxX(), r.getMaxY()});
        float x0 = std::min({p0.x, p1.x, p2.x, p3.x}), x1 = std::max({p0.x, p1.x, p2.x, p3.x});
        float y0 = std::min({p0.y, p1.y, p2.y, p3.y}), y1 = std::max({p0.y, p1.y, p2.y, p3.y});
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

} // namespace engine
