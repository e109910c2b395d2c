#pragma once
// What an outline font asks of the library that draws its glyphs. Each build links one face:
// FreeType natively (OutlineFontFreeType.cpp), the page's canvas in the browser
// (engine/backends/web/CanvasOutlineFont.cpp). OutlineFont.cpp keeps the rest, the same for
// both: the cache of fonts and of glyphs, and the packing of glyphs into pages.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

/// One glyph as its face draws it. The ink box is in whole pixels: its left edge right of the
/// pen, its top edge above the baseline. A box without area is a blank, nothing to draw.
struct OutlineGlyphInk {
    float advance = 0.0f; // pen movement after the glyph, points
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

/// Where a face writes a glyph's coverage: the alpha bytes of its cell on an RGBA glyph page.
struct OutlineGlyphCell {
    static constexpr size_t kPixelBytes = 4;
    uint8_t* alpha = nullptr; // alpha byte of the cell's top-left pixel
    size_t rowStride = 0;     // bytes from one row of the page to the next

    void setCoverage(int row, int col, uint8_t coverage) const {
        alpha[static_cast<size_t>(row) * rowStride + static_cast<size_t>(col) * kPixelBytes] = coverage;
    }
};

/// One font file at one size, opened by the library that draws it.
class OutlineFace {
public:
    virtual ~OutlineFace() = default;

    /// Measures code (U+0020 and up) and readies it for draw(). Called once per code point.
    virtual OutlineGlyphInk measure(char32_t code) = 0;
    /// Writes the coverage (0..255) of the glyph measure() just readied into its
    /// ink.width x ink.height cell.
    virtual void draw(char32_t code, const OutlineGlyphInk& ink, const OutlineGlyphCell& cell) = 0;
    /// Extra pen movement between the pair, points.
    virtual float kerning(char32_t first, char32_t second) = 0;
    virtual bool hasKerning() const = 0;
    /// Whether the file has its own glyph for code. A face that cannot tell (the browser's
    /// canvas finds a font for every character itself) says yes.
    virtual bool hasGlyph(char32_t) { return true; }

    std::string path;        // the file opened, or what the library draws in its place
    float size = 0.0f;       // the em size really drawn, points
    float lineHeight = 0.0f; // distance between baselines, points
    float ascender = 0.0f;   // baseline below the line's top, points
};

/// The size in the steps this build's faces tell apart (FreeType: 1/64 point; the canvas: whole
/// pixels); fonts are cached per step. size is positive, finite and capped already.
long outlineFaceSizeStep(float size);
/// The writing system a language tag names, as OutlineFont::setLanguage keeps it.
std::string outlineFontWritingSystem(const std::string& tag);
/// fontFile opened at size (drawn at its size step), in the face for the texts' language
/// (OutlineFont::getLanguage()); null once it has logged why (and counted a missing "font"
/// asset where that is the reason).
std::unique_ptr<OutlineFace> openOutlineFace(const std::string& fontFile, float size);
/// Forgets what the faces' side remembers between loads (file lookups, notes already logged).
void forgetOutlineFaces();

} // namespace engine
