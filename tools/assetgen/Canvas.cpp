/*
 * Rasterises anti-aliased shapes and FreeType text into a straight-alpha RGBA byte buffer. Most
 * shapes are reduced to a function giving the coverage of one pixel; fillCoverage evaluates it
 * over the clipped bounding box and hands the result to blendPixel, where clipping and compositing
 * take place. Polygons and gradients run their own scan loops but end in blendPixel too, as do
 * glyph bitmaps from Font::renderGlyph. A Font keeps one current pixel size on its face, so each
 * call that depends on size sets it again before reading metrics or glyphs. Drawing order matters,
 * since every blend reads what is already in the buffer.
 */
#include "tools/assetgen/Canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Utf8.h"

namespace assetgen {

// ---------------------------------------------------------------------------------------------
// Fonts

struct Font::Impl {
    // Impl has no destructor, so these handles are released by hand, either in ~Font or on the
    // failure path of open.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Size last set on the face. It starts at 0, which no request can equal after the clamp to 1,
    // so the first call reaches FreeType.
    int currentSize = 0;

    // Skips the FreeType call when the face already has this size, which matters because text
    // drawing asks once per glyph and again per kerning pair. On failure currentSize keeps its old
    // value, so the next request for the new size tries again.
    bool setSize(int pixelSize) {
        pixelSize = std::max(1, pixelSize);
        if (pixelSize == currentSize) return true;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
        currentSize = pixelSize;
        return true;
    }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The face goes first because it belongs to the library; FT_Done_FreeType destroys the faces it
// still holds, and releasing one afterwards would touch freed memory.
Font::~Font() {
    if (impl_->face) FT_Done_Face(impl_->face);
    if (impl_->library) FT_Done_FreeType(impl_->library);
}

std::unique_ptr<Font> Font::open(const std::string& path) {
    auto impl = std::make_unique<Impl>();
    // A library per face keeps fonts independent; the generator opens only a handful.
    if (FT_Init_FreeType(&impl->library) != 0) {
        std::fprintf(stderr, "assetgen: cannot initialise FreeType\n");
        return nullptr;
    }
    if (FT_New_Face(impl->library, path.c_str(), 0, &impl->face) != 0) {
        std::fprintf(stderr, "assetgen: cannot open font %s\n", path.c_str());
        // No Font exists yet to run the destructor, so the library has to be released here.
        FT_Done_FreeType(impl->library);
        return nullptr;
    }
    // Glyph lookups go through the selected charmap, so this lets the char32_t values used below
    // serve as character codes.
    FT_Select_Charmap(impl->face, FT_ENCODING_UNICODE);
    // The constructor is private, which rules out make_unique here.
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

Font* Font::defaultBold() {
    // Initialised once, and a failed open is remembered as well: later calls return null without
    // trying again or repeating the message.
    static std::unique_ptr<Font> font = open(kDefaultFontPath);
    return font.get();
}

// Index 0 is FreeType's missing-glyph entry, so it means the face does not map this code point.
bool Font::hasGlyph(char32_t codepoint) const {
    return FT_Get_Char_Index(impl_->face, codepoint) != 0;
}

// Loads and rasterises into the face's single glyph slot, then copies the result out, because the
// next load overwrites that slot. A code point the face lacks still succeeds and yields the
// missing-glyph picture, so callers that care ask hasGlyph first.
bool Font::renderGlyph(char32_t codepoint, int pixelSize, Glyph& out) {
    // Callers reuse one Glyph in a loop; resetting it means a failed call leaves an empty glyph,
    // not the previous one.
    out = Glyph{};
    if (!impl_->setSize(pixelSize)) return false;
    if (FT_Load_Char(impl_->face, codepoint, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return false;
    FT_GlyphSlot slot = impl_->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The copy below assumes one byte per pixel. An empty bitmap, as for a space, passes whatever
    // its mode, because its advance is still needed.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0 && bitmap.width > 0) return false;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.bearingX = slot->bitmap_left;
    out.bearingY = slot->bitmap_top;
    // FreeType reports 26.6 fixed point, 64 units to a pixel: 672 becomes 10.5 pixels.
    out.advance = static_cast<float>(slot->advance.x) / 64.0f;
    out.coverage.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (int row = 0; row < out.height; ++row) {
        // A negative pitch means the rows are stored bottom-up.
        const int sourceRow = bitmap.pitch >= 0 ? row : out.height - 1 - row;
        // Rows may be padded, so the source steps by the pitch while the destination is packed at
        // exactly width bytes per row.
        const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(sourceRow) * std::abs(bitmap.pitch);
        std::copy(src, src + out.width, out.coverage.begin() + static_cast<ptrdiff_t>(row) * out.width);
    }
    return true;
}

// Returns 0 when the face has no kerning data, the size cannot be set, or either character is
// unmapped, so callers can add the result to the pen without a check.
float Font::kerning(char32_t left, char32_t right, int pixelSize) {
    if (!FT_HAS_KERNING(impl_->face) || !impl_->setSize(pixelSize)) return 0;
    FT_Vector delta{};
    const FT_UInt a = FT_Get_Char_Index(impl_->face, left);
    const FT_UInt b = FT_Get_Char_Index(impl_->face, right);
    if (a == 0 || b == 0 || FT_Get_Kerning(impl_->face, a, b, FT_KERNING_DEFAULT, &delta) != 0) return 0;
    return static_cast<float>(delta.x) / 64.0f;
}

// The three metric getters read the face's size record, which describes whichever size was set
// last; hence setSize comes first, and a failure gives 0.
float Font::ascender(int pixelSize) {
    if (!impl_->setSize(pixelSize)) return 0;
    return static_cast<float>(impl_->face->size->metrics.ascender) / 64.0f;
}

float Font::descender(int pixelSize) {
    if (!impl_->setSize(pixelSize)) return 0;
    return static_cast<float>(impl_->face->size->metrics.descender) / 64.0f;
}

float Font::lineHeight(int pixelSize) {
    if (!impl_->setSize(pixelSize)) return 0;
    return static_cast<float>(impl_->face->size->metrics.height) / 64.0f;
}

std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const engine::Utf8Char c = engine::decodeUtf8Char(text, i);
        out.push_back(c.code);
        // The decoder reports how many bytes it consumed, and the loop relies on that being at
        // least one to reach the end.
        i += c.length;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Canvas

namespace {

float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Signed distance to a rounded rectangle given by its centre and half size.
float roundedRectDistance(float px, float py, float cx, float cy, float hw, float hh, float radius) {
    // A radius larger than the shorter half side would turn the core rectangle inside out, so it
    // is capped; a large radius therefore gives a pill shape.
    radius = std::min(radius, std::min(hw, hh));
    // Measures against the rectangle shrunk by the radius, then subtracts the radius at the end;
    // the result is negative inside. With half size 10 by 10 and radius 4, a point 12 right of the
    // centre has qx = 6 and qy = -6, giving 6 + 0 - 4 = 2 pixels outside.
    const float qx = std::fabs(px - cx) - (hw - radius);
    const float qy = std::fabs(py - cy) - (hh - radius);
    const float ox = std::max(qx, 0.0f);
    const float oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float segmentDistance(float px, float py, float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    // Projects the point onto the line, with t running from 0 at the start to 1 at the end. A
    // segment of zero length would divide by zero, so it is treated as its start point.
    float t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0.0f;
    // Clamping makes points beyond an end measure to that end, which is what rounds the caps. For
    // (0,0) to (10,0) and the point (13,4), t falls from 1.3 to 1 and the distance is 5.
    t = clamp01(t);
    const float ex = px - (x0 + t * dx);
    const float ey = py - (y0 + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

uint8_t toByte(float v) {
    // Clamped before the cast, since a value outside 0..255 would wrap round to an unrelated
    // shade.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

Rgba lerp(Rgba a, Rgba b, float t) {
    return {toByte(a.r + (b.r - a.r) * t), toByte(a.g + (b.g - a.g) * t), toByte(a.b + (b.b - a.b) * t),
            toByte(a.a + (b.a - a.a) * t)};
}

} // namespace

// The members are declared in the order width_, height_, pixels_, so the buffer is sized from the
// raised dimensions. Zero bytes mean transparent black.
Canvas::Canvas(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0) {}

Rgba Canvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kTransparent;
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

// Overwrites all four channels without blending, so a transparent colour erases the canvas.
void Canvas::clear(Rgba colour) {
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = colour.r;
        pixels_[i + 1] = colour.g;
        pixels_[i + 2] = colour.b;
        pixels_[i + 3] = colour.a;
    }
}

// Source-over compositing for straight alpha: the colours are weighted by alpha, added, and
// divided by the resulting alpha. White at coverage 0.5 over opaque black gives 128 in each colour
// channel and alpha 255; over a transparent pixel it stays pure white with alpha 128.
void Canvas::blendPixel(int x, int y, Rgba colour, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const float sa = colour.a / 255.0f * clamp01(coverage);
    if (sa <= 0) return;
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    const float da = pixels_[i + 3] / 255.0f;
    const float oa = sa + da * (1 - sa);
    if (oa <= 0) return;
    // Share of the old colour that still shows through. It is 0 for a transparent pixel, so the
    // black stored there cannot darken soft edges.
    const float keep = da * (1 - sa);
    pixels_[i] = toByte((colour.r * sa + pixels_[i] * keep) / oa);
    pixels_[i + 1] = toByte((colour.g * sa + pixels_[i + 1] * keep) / oa);
    pixels_[i + 2] = toByte((colour.b * sa + pixels_[i + 2] * keep) / oa);
    pixels_[i + 3] = toByte(oa * 255.0f);
}

// Calls coverage(px, py) with pixel centres, for example (3.5, 7.5) for pixel (3, 7), and expects
// a value from 0 to 1. It is a template so that each shape's lambda can be inlined into the loop.
template <class Coverage>
void Canvas::fillCoverage(float x0, float y0, float x1, float y1, Rgba colour, const Coverage& coverage) {
    // The box grows by a pixel on each side because the distance-based shapes fade out up to half
    // a pixel beyond their outline. Clamping to the canvas keeps a large or distant shape from
    // looping over pixels that cannot be drawn.
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    const int ix1 = std::min(width_, static_cast<int>(std::ceil(x1)) + 1);
    const int iy1 = std::min(height_, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = iy0; y < iy1; ++y) {
        for (int x = ix0; x < ix1; ++x) {
            const float c = coverage(x + 0.5f, y + 0.5f);
            if (c > 0) blendPixel(x, y, colour, c);
        }
    }
}

// Coverage is the exact overlap of pixel and rectangle, width times height. With x = 2.25 and w =
// 1, pixel 2 gets 0.75 and pixel 3 gets 0.25, so fractional positions keep the total weight.
void Canvas::fillRect(float x, float y, float w, float h, Rgba colour) {
    fillCoverage(x, y, x + w, y + h, colour, [&](float px, float py) {
        const float cx = clamp01(std::min(px + 0.5f, x + w) - std::max(px - 0.5f, x));
        const float cy = clamp01(std::min(py + 0.5f, y + h) - std::max(py - 0.5f, y));
        return cx * cy;
    });
}

void Canvas::fillRoundedRect(float x, float y, float w, float h, float radius, Rgba colour) {
    const float hw = w / 2, hh = h / 2, cx = x + hw, cy = y + hh;
    fillCoverage(x, y, x + w, y + h, colour, [&](float px, float py) {
        // Turns distance into a one-pixel ramp: full coverage half a pixel inside the outline, 0.5
        // on it and none half a pixel outside. The circle and line functions use the same ramp.
        return clamp01(0.5f - roundedRectDistance(px, py, cx, cy, hw, hh, radius));
    });
}

// fillCoverage takes a single colour, so this overload repeats its box and loop in order to change
// the colour per row.
void Canvas::fillRoundedRect(float x, float y, float w, float h, float radius, Rgba top, Rgba bottom) {
    const float hw = w / 2, hh = h / 2, cx = x + hw, cy = y + hh;
    const int iy0 = std::max(0, static_cast<int>(std::floor(y)) - 1);
    const int iy1 = std::min(height_, static_cast<int>(std::ceil(y + h)) + 1);
    const int ix0 = std::max(0, static_cast<int>(std::floor(x)) - 1);
    const int ix1 = std::min(width_, static_cast<int>(std::ceil(x + w)) + 1);
    for (int py = iy0; py < iy1; ++py) {
        // The gradient is sampled at the row's centre: with y = 10 and h = 20, row 14 has t =
        // 0.225. Fringe rows beyond the rectangle clamp to the end colours.
        const Rgba colour = lerp(top, bottom, h > 0 ? clamp01((py + 0.5f - y) / h) : 0.0f);
        for (int px = ix0; px < ix1; ++px) {
            const float c = clamp01(0.5f - roundedRectDistance(px + 0.5f, py + 0.5f, cx, cy, hw, hh, radius));
            if (c > 0) blendPixel(px, py, colour, c);
        }
    }
}

void Canvas::strokeRoundedRect(float x, float y, float w, float h, float radius, float strokeWidth,
                               Rgba colour) {
    const float hw = w / 2, hh = h / 2, cx = x + hw, cy = y + hh;
    // Reducing the radius by the stroke width keeps both curves concentric and the stroke even
    // round the corners: radius 12 with stroke 3 gives 9. Below 0 the inner corner is square.
    const float innerRadius = std::max(0.0f, radius - strokeWidth);
    fillCoverage(x, y, x + w, y + h, colour, [&](float px, float py) {
        const float outer = clamp01(0.5f - roundedRectDistance(px, py, cx, cy, hw, hh, radius));
        const float inner = clamp01(
            0.5f - roundedRectDistance(px, py, cx, cy, hw - strokeWidth, hh - strokeWidth, innerRadius));
        // The outer shape minus the inner one, both anti-aliased, so each edge of the outline is
        // smooth.
        return outer * (1 - inner);
    });
}

void Canvas::fillCircle(float cx, float cy, float radius, Rgba colour) {
    fillCoverage(cx - radius, cy - radius, cx + radius, cy + radius, colour,
                 [&](float px, float py) { return clamp01(0.5f - (std::hypot(px - cx, py - cy) - radius)); });
}

void Canvas::strokeCircle(float cx, float cy, float radius, float strokeWidth, Rgba colour) {
    // The ring is measured from its centre line and stays within radius: radius 10 with stroke 4
    // has its centre line at 8 and covers 6 to 10.
    const float mid = radius - strokeWidth / 2;
    fillCoverage(cx - radius, cy - radius, cx + radius, cy + radius, colour, [&](float px, float py) {
        return clamp01(0.5f - (std::fabs(std::hypot(px - cx, py - cy) - mid) - strokeWidth / 2));
    });
}

// Scanline fill. Each sub-row collects the edges it crosses, sorts them by x and turns stretches
// of non-zero winding into spans; the spans add fractional coverage to a row buffer, which is
// blended once per pixel row, so overlapping parts of a translucent polygon do not darken.
void Canvas::fillPolygon(const std::vector<Point>& points, Rgba colour) {
    if (points.size() < 3) return;
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const auto& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const int ix0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int ix1 = std::min(width_, static_cast<int>(std::ceil(maxX)) + 1);
    const int iy0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int iy1 = std::min(height_, static_cast<int>(std::ceil(maxY)) + 1);
    // A polygon wholly off the canvas stops here; the buffer size below would otherwise come from
    // a negative width converted to a huge unsigned one.
    if (ix0 >= ix1 || iy0 >= iy1) return;
    // Exact horizontal coverage, sampled on a few sub-rows per pixel row.
    constexpr int kSubRows = 5;
    constexpr float kWeight = 1.0f / kSubRows;
    std::vector<float> row(static_cast<size_t>(ix1 - ix0), 0.0f);
    struct Crossing {
        float x;
        int dir;
    };
    std::vector<Crossing> crossings;
    // Adds one sub-row's span, giving partly covered end pixels their exact fraction. A span from
    // 2.25 to 4.5 adds 0.15 to pixel 2, 0.2 to pixel 3 and 0.1 to pixel 4.
    auto addSpan = [&](float xa, float xb) {
        xa = std::max(xa, static_cast<float>(ix0));
        xb = std::min(xb, static_cast<float>(ix1));
        if (xb <= xa) return;
        const int ia = static_cast<int>(std::floor(xa));
        // A span clipped to the right limit ends exactly on ix1, one past the buffer, so the last
        // index is held back by one.
        const int ib = std::min(ix1 - 1, static_cast<int>(std::floor(xb)));
        if (ia == ib) {
            row[static_cast<size_t>(ia - ix0)] += (xb - xa) * kWeight;
            return;
        }
        row[static_cast<size_t>(ia - ix0)] += (static_cast<float>(ia + 1) - xa) * kWeight;
        for (int i = ia + 1; i < ib; ++i)
            row[static_cast<size_t>(i - ix0)] += kWeight;
        row[static_cast<size_t>(ib - ix0)] += (xb - static_cast<float>(ib)) * kWeight;
    };
    for (int y = iy0; y < iy1; ++y) {
        std::fill(row.begin(), row.end(), 0.0f);
        for (int sub = 0; sub < kSubRows; ++sub) {
            // Sub-rows are sampled at their middles: 0.1, 0.3, 0.5, 0.7 and 0.9 into the pixel
            // row.
            const float sy = static_cast<float>(y) + (static_cast<float>(sub) + 0.5f) * kWeight;
            crossings.clear();
            for (size_t i = 0; i < points.size(); ++i) {
                const Point& a = points[i];
                const Point& b = points[(i + 1) % points.size()];
                // Each edge includes its upper end and excludes its lower one, so a vertex where
                // two edges continue downwards counts once. Horizontal edges match neither test,
                // which also keeps the division below from having a zero divisor.
                if ((a.y <= sy && sy < b.y) || (b.y <= sy && sy < a.y)) {
                    const float t = (sy - a.y) / (b.y - a.y);
                    crossings.push_back({a.x + t * (b.x - a.x), b.y > a.y ? 1 : -1});
                }
            }
            std::sort(crossings.begin(), crossings.end(),
                      [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
            int winding = 0;
            float spanStart = 0;
            for (const auto& c : crossings) {
                const int before = winding;
                winding += c.dir;
                // A span opens when the winding leaves 0 and closes when it returns to 0;
                // crossings in between, where parts overlap, change nothing.
                if (before == 0 && winding != 0) spanStart = c.x;
                if (before != 0 && winding == 0) addSpan(spanStart, c.x);
            }
        }
        for (int x = ix0; x < ix1; ++x) {
            const float c = row[static_cast<size_t>(x - ix0)];
            // Five additions of a fifth can come out slightly above 1 in floating point.
            if (c > 0) blendPixel(x, y, colour, std::min(c, 1.0f));
        }
    }
}

void Canvas::drawLine(float x0, float y0, float x1, float y1, float width, Rgba colour) {
    drawPolyline({{x0, y0}, {x1, y1}}, width, colour);
}

// Takes the distance to the nearest segment for each pixel and blends once, so joins and
// self-crossings of a translucent line do not show up darker. The cost is box area times number of
// segments.
void Canvas::drawPolyline(const std::vector<Point>& points, float width, Rgba colour) {
    if (points.empty()) return;
    const float half = width / 2;
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const auto& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    fillCoverage(minX - half, minY - half, maxX + half, maxY + half, colour, [&](float px, float py) {
        // Starting from the first point makes a single-point list draw a round dot.
        float best = std::hypot(px - points[0].x, py - points[0].y);
        for (size_t i = 1; i < points.size(); ++i)
            best = std::min(
                best, segmentDistance(px, py, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y));
        return clamp01(0.5f - (best - half));
    });
}

void Canvas::drawArc(float cx, float cy, float radius, float startDeg, float endDeg, float width,
                     Rgba colour) {
    constexpr float kPi = 3.14159265358979f;
    const float sweep = endDeg - startDeg;
    // Roughly one segment per 4 degrees, with at least 4: a full circle uses 90, a 10 degree arc
    // uses 4. The sign of the sweep is kept, so an end angle below the start runs the other way.
    const int steps = std::max(4, static_cast<int>(std::fabs(sweep) / 4.0f));
    std::vector<Point> points;
    points.reserve(static_cast<size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        const float a = (startDeg + sweep * static_cast<float>(i) / static_cast<float>(steps)) * kPi / 180.0f;
        points.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    drawPolyline(points, width, colour);
}

// Works from the alpha of everything drawn so far, so it belongs after the content. The canvas
// does not grow: whatever part of the shadow falls beyond the edges is lost, and callers must
// leave a margin for it.
void Canvas::addDropShadow(float dx, float dy, float blurRadius, Rgba colour) {
    const int w = width_, h = height_;
    const int ox = static_cast<int>(std::lround(dx));
    const int oy = static_cast<int>(std::lround(dy));
    std::vector<float> alpha(static_cast<size_t>(w) * static_cast<size_t>(h), 0.0f);
    for (int y = 0; y < h; ++y) {
        const int sy = y - oy;
        if (sy < 0 || sy >= h) continue;
        for (int x = 0; x < w; ++x) {
            const int sx = x - ox;
            if (sx < 0 || sx >= w) continue;
            alpha[static_cast<size_t>(y) * w + x] =
                pixels_[(static_cast<size_t>(sy) * w + sx) * 4 + 3] / 255.0f;
        }
    }
    // Three box blurs approximate a Gaussian.
    const int k = std::max(0, static_cast<int>(std::lround(blurRadius / 2.0f)));
    if (k > 0) {
        std::vector<float> tmp(alpha.size());
        // Blurs along one axis; a horizontal and a vertical pass together make a square box.
        // Results go to tmp because the sliding sum still needs the unblurred values behind it.
        auto boxPass = [&](bool horizontal) {
            const int lines = horizontal ? h : w;
            const int length = horizontal ? w : h;
            for (int line = 0; line < lines; ++line) {
                auto at = [&](int i) -> float& {
                    return horizontal ? alpha[static_cast<size_t>(line) * w + i]
                                      : alpha[static_cast<size_t>(i) * w + line];
                };
                auto out = [&](int i) -> float& {
                    return horizontal ? tmp[static_cast<size_t>(line) * w + i]
                                      : tmp[static_cast<size_t>(i) * w + line];
                };
                float sum = 0;
                for (int i = -k; i <= k; ++i)
                    if (i >= 0 && i < length) sum += at(i);
                for (int i = 0; i < length; ++i) {
                    // The divisor stays at the full window size near the edges, so pixels off the
                    // canvas count as transparent and the blur fades there.
                    out(i) = sum / static_cast<float>(2 * k + 1);
                    // Slides the window one step by dropping the value at its left end and adding
                    // the next on the right, so the cost per pixel does not depend on the blur
                    // radius.
                    const int leaving = i - k;
                    const int entering = i + k + 1;
                    if (leaving >= 0) sum -= at(leaving);
                    if (entering < length) sum += at(entering);
                }
            }
            alpha.swap(tmp);
        };
        for (int pass = 0; pass < 3; ++pass) {
            boxPass(true);
            boxPass(false);
        }
    }
    Canvas shadow(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = (static_cast<size_t>(y) * w + x) * 4;
            shadow.pixels_[i] = colour.r;
            shadow.pixels_[i + 1] = colour.g;
            shadow.pixels_[i + 2] = colour.b;
            shadow.pixels_[i + 3] = toByte(alpha[static_cast<size_t>(y) * w + x] * colour.a);
        }
    }
    // Blending puts new pixels on top, so the shadow is built on a second canvas, the present
    // content is drawn over it, and the buffers are swapped.
    shadow.draw(*this, 0, 0);
    pixels_.swap(shadow.pixels_);
}

void Canvas::draw(const Canvas& source, int x, int y) {
    for (int sy = 0; sy < source.height_; ++sy) {
        for (int sx = 0; sx < source.width_; ++sx) {
            const Rgba p = source.pixel(sx, sy);
            // The position may be negative or run past the edges, because blendPixel drops pixels
            // outside the target.
            if (p.a > 0) blendPixel(x + sx, y + sy, p, 1.0f);
        }
    }
}

// Replaces target pixels, transparent ones included, where draw would leave those alone. It writes
// the buffer directly and so has to clip for itself.
void Canvas::copy(const Canvas& source, int x, int y) {
    for (int sy = 0; sy < source.height_; ++sy) {
        const int ty = y + sy;
        if (ty < 0 || ty >= height_) continue;
        for (int sx = 0; sx < source.width_; ++sx) {
            const int tx = x + sx;
            if (tx < 0 || tx >= width_) continue;
            const size_t si = (static_cast<size_t>(sy) * source.width_ + sx) * 4;
            const size_t ti = (static_cast<size_t>(ty) * width_ + tx) * 4;
            std::copy(source.pixels_.begin() + static_cast<ptrdiff_t>(si),
                      source.pixels_.begin() + static_cast<ptrdiff_t>(si + 4),
                      pixels_.begin() + static_cast<ptrdiff_t>(ti));
        }
    }
}

void Canvas::multiplyAlpha(float factor) {
    factor = clamp01(factor);
    // Starts at byte 3 and steps by 4 to touch alpha alone; with straight colours the other
    // channels need no change.
    for (size_t i = 3; i < pixels_.size(); i += 4)
        pixels_[i] = toByte(pixels_[i] * factor);
}

bool Canvas::drawText(const std::string& utf8, float x, float baselineY, int pixelSize, Rgba colour,
                      Font* font) {
    if (!font) font = Font::defaultBold();
    if (!font) return false;
    float pen = x;
    // 0 stands for no previous character, so the first one gets no kerning.
    char32_t previous = 0;
    Glyph glyph;
    for (char32_t cp : decodeUtf8(utf8)) {
        if (previous) pen += font->kerning(previous, cp, pixelSize);
        previous = cp;
        if (!font->renderGlyph(cp, pixelSize, glyph)) continue;
        // The pen stays fractional and is rounded only for placement, so rounding errors do not
        // add up along the text. bearingY is measured upwards while y grows downwards, hence the
        // subtraction below.
        const int left = static_cast<int>(std::lround(pen)) + glyph.bearingX;
        const int top = static_cast<int>(std::lround(baselineY)) - glyph.bearingY;
        for (int gy = 0; gy < glyph.height; ++gy)
            for (int gx = 0; gx < glyph.width; ++gx) {
                const uint8_t c = glyph.coverage[static_cast<size_t>(gy) * glyph.width + gx];
                if (c) blendPixel(left + gx, top + gy, colour, c / 255.0f);
            }
        pen += glyph.advance;
    }
    return true;
}

// Runs the layout twice, first to find the extent of the visible pixels and then, through
// drawText, to draw. The pen and kerning steps here must match those in drawText or the text ends
// up off centre.
bool Canvas::drawTextCentered(const std::string& utf8, float cx, float cy, int pixelSize, Rgba colour,
                              Font* font) {
    if (!font) font = Font::defaultBold();
    if (!font) return false;
    // Measure the ink box with the pen at the origin, then shift it onto the centre.
    float pen = 0;
    char32_t previous = 0;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    Glyph glyph;
    for (char32_t cp : decodeUtf8(utf8)) {
        if (previous) pen += font->kerning(previous, cp, pixelSize);
        previous = cp;
        if (!font->renderGlyph(cp, pixelSize, glyph)) continue;
        if (glyph.width > 0 && glyph.height > 0) {
            const float left = std::round(pen) + static_cast<float>(glyph.bearingX);
            minX = std::min(minX, left);
            maxX = std::max(maxX, left + static_cast<float>(glyph.width));
            // Extents are relative to the baseline: a glyph 30 high with bearingY 30 spans -30 to
            // 0, so its baseline lands 15 below cy.
            minY = std::min(minY, static_cast<float>(-glyph.bearingY));
            maxY = std::max(maxY, static_cast<float>(glyph.height - glyph.bearingY));
        }
        pen += glyph.advance;
    }
    // The bounds still hold their starting values, as with an empty string or spaces alone; that
    // counts as success.
    if (minX > maxX) return true; // nothing visible
    const float x = cx - (minX + maxX) / 2;
    const float baseline = cy - (minY + maxY) / 2;
    // The start is rounded to whole pixels, because a fraction would shift where drawText rounds
    // the pen and could change the gaps just measured.
    return drawText(utf8, std::round(x), std::round(baseline), pixelSize, colour, font);
}

// Sums advances and kerning, so spaces count and the result can differ from the ink width that
// drawTextCentered uses. Each glyph is rendered just to learn its advance, so reuse the result
// where it is needed often.
float Canvas::measureText(const std::string& utf8, int pixelSize, Font* font) {
    if (!font) font = Font::defaultBold();
    if (!font) return 0;
    float pen = 0;
    char32_t previous = 0;
    Glyph glyph;
    for (char32_t cp : decodeUtf8(utf8)) {
        if (previous) pen += font->kerning(previous, cp, pixelSize);
        previous = cp;
        if (font->renderGlyph(cp, pixelSize, glyph)) pen += glyph.advance;
    }
    return pen;
}

} // namespace assetgen
