#pragma once
// A small RGBA8 drawing surface for the asset generator: anti-aliased shapes, alpha blending,
// soft shadows and text from an outline font. Coordinates are pixels with the origin at the
// top-left corner and y growing downwards; pixel (x, y) covers [x, x+1) x [y, y+1).
// Colours are straight (not premultiplied) RGBA.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace assetgen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

inline constexpr Rgba kWhite{255, 255, 255, 255};
inline constexpr Rgba kBlack{0, 0, 0, 255};
inline constexpr Rgba kTransparent{0, 0, 0, 0};

struct Point {
    float x = 0, y = 0;
};

/// DejaVu Sans Bold, the face every generated glyph and label comes from.
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

/// One rendered glyph: an 8-bit coverage bitmap plus its placement relative to the pen.
struct Glyph {
    int width = 0, height = 0;     // bitmap size, pixels
    int bearingX = 0;              // pen x to the bitmap's left edge
    int bearingY = 0;              // baseline up to the bitmap's top edge
    float advance = 0;             // pen advance, pixels
    std::vector<uint8_t> coverage; // width * height, rows from the top
};

/// An outline font opened with FreeType. Not copyable; one per face.
class Font {
public:
    /// Opens a face; prints why and returns null when it cannot.
    static std::unique_ptr<Font> open(const std::string& path);
    /// The shared DejaVu Sans Bold face, opened on first use; null (after a message) if missing.
    static Font* defaultBold();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool hasGlyph(char32_t codepoint) const;
    /// Renders one glyph at a pixel size (the em size); false if the face cannot.
    bool renderGlyph(char32_t codepoint, int pixelSize, Glyph& out);
    /// Horizontal kerning between two code points at a pixel size, pixels (usually <= 0).
    float kerning(char32_t left, char32_t right, int pixelSize);
    /// Ascender, descender (negative) and line height at a pixel size, pixels.
    float ascender(int pixelSize);
    float descender(int pixelSize);
    float lineHeight(int pixelSize);

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

/// Decodes UTF-8 into code points; malformed sequences become U+FFFD (engine/core/Utf8.h).
std::u32string decodeUtf8(const std::string& text);

class Canvas {
public:
    /// A transparent canvas; sizes below 1 are raised to 1.
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    /// width * height * 4 bytes, rows from the top.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& pixels() { return pixels_; }
    Rgba pixel(int x, int y) const; // outside the canvas: transparent

    void clear(Rgba colour);
    /// Blends colour over one pixel with a coverage 0..1; outside pixels are ignored.
    void blendPixel(int x, int y, Rgba colour, float coverage = 1.0f);

    void fillRect(float x, float y, float w, float h, Rgba colour);
    void fillRoundedRect(float x, float y, float w, float h, float radius, Rgba colour);
    /// Vertical gradient from top colour to bottom colour.
    void fillRoundedRect(float x, float y, float w, float h, float radius, Rgba top, Rgba bottom);
    /// A rounded-rectangle outline of the given stroke width, drawn inside the rectangle.
    void strokeRoundedRect(float x, float y, float w, float h, float radius, float strokeWidth, Rgba colour);
    void fillCircle(float cx, float cy, float radius, Rgba colour);
    void strokeCircle(float cx, float cy, float radius, float strokeWidth, Rgba colour);
    /// Closed polygon, non-zero winding; any number of points >= 3, any orientation.
    void fillPolygon(const std::vector<Point>& points, Rgba colour);
    /// A line with round caps.
    void drawLine(float x0, float y0, float x1, float y1, float width, Rgba colour);
    /// An open polyline with round caps and joins.
    void drawPolyline(const std::vector<Point>& points, float width, Rgba colour);
    /// An arc of a circle (angles in degrees, 0 = +x, clockwise on screen since y grows down).
    void drawArc(float cx, float cy, float radius, float startDeg, float endDeg, float width, Rgba colour);

    /// Puts a blurred, offset copy of the current content's alpha, in colour, beneath it.
    void addDropShadow(float dx, float dy, float blurRadius, Rgba colour);
    /// Alpha-composites another canvas with its top-left corner at (x, y).
    void draw(const Canvas& source, int x, int y);
    /// Copies a canvas verbatim (no blending) with its top-left corner at (x, y).
    void copy(const Canvas& source, int x, int y);
    /// Multiplies every pixel's alpha by a factor 0..1.
    void multiplyAlpha(float factor);

    /// Draws UTF-8 text with its pen starting at (x, baselineY); returns false if no font.
    bool drawText(const std::string& utf8, float x, float baselineY, int pixelSize, Rgba colour,
                  Font* font = nullptr);
    /// Draws text whose ink box is centred on (cx, cy).
    bool drawTextCentered(const std::string& utf8, float cx, float cy, int pixelSize, Rgba colour,
                          Font* font = nullptr);
    /// The pen advance of a text at a pixel size, pixels; 0 without a font.
    static float measureText(const std::string& utf8, int pixelSize, Font* font = nullptr);

private:
    template <class Coverage>
    void fillCoverage(float x0, float y0, float x1, float y1, Rgba colour, const Coverage& coverage);

    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};

} // namespace assetgen
