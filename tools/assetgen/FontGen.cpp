// The game's bitmap fonts "11FontShadow.fnt" and "11FontNoShadow.fnt" (text BMFont descriptions
// with one page each), rendered large from DejaVu Sans Bold in white so labels can tint and scale
// them. The outline fonts beside them are cut from the system's by fontsubset.py
// (OutlineFonts.cmake).

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Generators.h"
#include "tools/assetgen/Png.h"
#include "tools/assetgen/ShelfPacker.h"

namespace assetgen {
namespace {

constexpr float kTargetLineHeight = 96;
constexpr int kPageWidth = 2048; // packing width; the page is cropped after
// Upper limit given to the packer; the page itself is cut down to what the glyphs use.
constexpr int kPageMaxHeight = 4096;
// Gap handed to the packer and also written as the spacing in the info line, so the two stay
// equal.
constexpr int kPadding = 2;

// fileStem names both the .fnt and the .png, and the description refers to the page by that name;
// shadow selects the cell margins and the shadow step.
struct FontStyle {
    const char* fileStem;
    bool shadow;
};

// Shadow drawn below and right of each glyph; the cell grows by these margins.
constexpr int kShadowDx = 4, kShadowDy = 5, kShadowBlur = 4;

// Gives at most 336 characters: 95 + 96 + 128 from the ranges and 17 single ones, in ascending
// order without duplicates. The control codes from 127 to 159 are left out.
std::vector<char32_t> characterSet() {
    std::vector<char32_t> set;
    for (char32_t c = 32; c <= 126; ++c)
        set.push_back(c);
    for (char32_t c = 160; c <= 255; ++c)
        set.push_back(c);
    // Latin Extended-A covers the other European languages the host may hand us.
    for (char32_t c = 0x100; c <= 0x17F; ++c)
        set.push_back(c);
    for (char32_t c :
         {U'\u0192', U'\u02C6', U'\u02DC', U'\u2013', U'\u2014', U'\u2018', U'\u2019', U'\u201A', U'\u201C',
          U'\u201D', U'\u201E', U'\u2022', U'\u2026', U'\u2039', U'\u203A', U'\u20AC', U'\u2122'})
        set.push_back(c);
    return set;
}

struct GlyphCell {
    char32_t codepoint = 0;
    // Canvas has no default constructor, so a one-pixel placeholder stands in until a glyph is
    // drawn.
    Canvas canvas{1, 1};
    bool empty = true; // nothing to draw (space)
    // Offsets of the whole cell, margins included: xoffset from the pen, yoffset from the top of
    // the line.
    int xoffset = 0, yoffset = 0, xadvance = 0;
};

// The font pixel size whose line height is closest to the target.
int pixelSizeForLineHeight(Font& font) {
    int best = 1;
    float bestError = 1e9f;
    // Tries each size and keeps the first with the smallest error, so a tie goes to the smaller
    // size. The huge starting error guarantees that size 40 replaces the initial 1.
    for (int size = 40; size <= 120; ++size) {
        const float error = std::fabs(font.lineHeight(size) - kTargetLineHeight);
        if (error < bestError) {
            bestError = error;
            best = size;
        }
    }
    return best;
}

bool writeFont(const std::string& folder, Font& font, const FontStyle& style) {
    const int size = pixelSizeForLineHeight(font);
    const int lineHeight = static_cast<int>(std::lround(font.lineHeight(size)));
    const int base = static_cast<int>(std::lround(font.ascender(size)));
    const int marginLeft = style.shadow ? kShadowBlur : 1;
    const int marginTop = style.shadow ? kShadowBlur : 1;
    const int marginRight = style.shadow ? kShadowBlur + kShadowDx : 1;
    const int marginBottom = style.shadow ? kShadowBlur + kShadowDy : 1;

    std::vector<GlyphCell> cells;
    Glyph glyph;
    for (char32_t cp : characterSet()) {
        if (!font.hasGlyph(cp) || !font.renderGlyph(cp, size, glyph)) continue;
        GlyphCell cell;
        cell.codepoint = cp;
        cell.xadvance = static_cast<int>(std::lround(glyph.advance));
        if (glyph.width > 0 && glyph.height > 0) {
            cell.empty = false;
            Canvas canvas(glyph.width + marginLeft + marginRight, glyph.height + marginTop + marginBottom);
            for (int y = 0; y < glyph.height; ++y)
                for (int x = 0; x < glyph.width; ++x) {
                    const uint8_t c = glyph.coverage[static_cast<size_t>(y) * glyph.width + x];
                    if (c) canvas.blendPixel(x + marginLeft, y + marginTop, kWhite, c / 255.0f);
                }
            if (style.shadow) canvas.addDropShadow(kShadowDx, kShadowDy, kShadowBlur, Rgba{20, 20, 40, 170});
            cell.canvas = std::move(canvas);
            cell.xoffset = glyph.bearingX - marginLeft;
            cell.yoffset = base - glyph.bearingY - marginTop;
        }
        cells.push_back(std::move(cell));
    }

    std::vector<PackBox> boxes;
    for (const auto& cell : cells)
        boxes.push_back(cell.empty ? PackBox{0, 0} : PackBox{cell.canvas.width(), cell.canvas.height()});
    int usedHeight = 0;
    if (!shelfPack(boxes, kPageWidth, kPageMaxHeight, kPadding, usedHeight)) {
        std::fprintf(stderr, "assetgen: the glyphs of %s do not fit one page\n", style.fileStem);
        return false;
    }
    // Cropped to what the glyphs take; each keeps its place.
    const int pageWidth = usedWidth(boxes, kPadding), pageHeight = usedHeight;
    Canvas page(pageWidth, pageHeight);
    for (size_t i = 0; i < cells.size(); ++i)
        if (!cells[i].empty) page.copy(cells[i].canvas, boxes[i].x, boxes[i].y);

    const std::string pageName = std::string(style.fileStem) + ".png";
    // A font without a shadow is white wherever it shows: grey and alpha with the grey all white,
    // which the window's renderer keeps as an alpha texture, a quarter of the texels.
    if (!(style.shadow ? writePng(folder + pageName, page) : writeWhiteAlphaPng(folder + pageName, page)))
        return false;

    const std::string fntPath = folder + style.fileStem + ".fnt";
    std::ofstream out(fntPath, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", fntPath.c_str());
        return false;
    }
    out << "info face=\"DejaVu Sans Bold\" size=" << size
        << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing="
        << kPadding << "," << kPadding << "\n";
    out << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << pageWidth
        << " scaleH=" << pageHeight << " pages=1 packed=0\n";
    out << "page id=0 file=\"" << pageName << "\"\n";
    out << "chars count=" << cells.size() << "\n";
    for (size_t i = 0; i < cells.size(); ++i) {
        const GlyphCell& c = cells[i];
        out << "char id=" << static_cast<uint32_t>(c.codepoint) << " x=" << (c.empty ? 0 : boxes[i].x)
            << " y=" << (c.empty ? 0 : boxes[i].y) << " width=" << (c.empty ? 0 : c.canvas.width())
            << " height=" << (c.empty ? 0 : c.canvas.height()) << " xoffset=" << c.xoffset
            << " yoffset=" << c.yoffset << " xadvance=" << c.xadvance << " page=0 chnl=15\n";
    }
    // Kerning among the printable ASCII pairs, the ones our captions are made of.
    std::vector<std::string> kernings;
    for (char32_t a = 33; a <= 126; ++a)
        for (char32_t b = 33; b <= 126; ++b) {
            const int amount = static_cast<int>(std::lround(font.kerning(a, b, size)));
            if (amount != 0)
                kernings.push_back("kerning first=" + std::to_string(static_cast<uint32_t>(a)) +
                                   " second=" + std::to_string(static_cast<uint32_t>(b)) +
                                   " amount=" + std::to_string(amount));
        }
    out << "kernings count=" << kernings.size() << "\n";
    for (const auto& line : kernings)
        out << line << "\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "assetgen: failed writing %s\n", fntPath.c_str());
        return false;
    }
    return true;
}

bool generateFonts(const std::string& outDir) {
    const std::string folder = outDir + "/fonts/";
    Font* font = Font::defaultBold();
    if (!font) {
        std::fprintf(stderr, "assetgen: bitmap fonts need %s\n", kDefaultFontPath);
        return false;
    }
    return writeFont(folder, *font, {"11FontShadow", true}) &&
           writeFont(folder, *font, {"11FontNoShadow", false});
}

// Nothing here calls generateFonts directly; constructing this object hands it over under the name
// "fonts".
const Registrar reg("fonts", &generateFonts);

} // namespace
} // namespace assetgen
