// The browser build's outline-font faces (engine/graphics/OutlineFontFace.h): glyphs drawn by
// the browser's own text rendering on an off-screen canvas, in place of FreeType, which has no
// browser build here. The browser's fonts cover Chinese, Japanese, Korean and Cyrillic on every
// phone, so the game's large font files stay out of the page's download. Chosen by the web
// build's CMake.
//
// The CJK texts are drawn bold, as the native builds' cut faces are, and in the region's own
// family first (the same Noto Sans CJK faces where the system has them, then the platforms' own
// CJK sans faces), so each language gets its regional glyph forms rather than whichever CJK font
// the browser reaches first. They keep the line the native cut fonts have (the line of the faces
// those names stood for before), so the labels, sized by their line, keep their size whichever
// font the browser finds.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/graphics/OutlineFont.h"
#include "engine/graphics/OutlineFontFace.h"

namespace engine {
namespace {

// The face each of the game's font files stands for; the browser picks a font of the system
// that has the glyphs, the families listed first where it has them.
struct Face {
    const char* file;
    const char* language; // the texts' writing system (OutlineFont::getLanguage()); "" for any
    const char* weight;   // CSS font weight
    const char* families; // CSS families ahead of sans-serif
    float ascent = 0.0f;  // the line above and below the baseline, ems; 0: as the font measures
    float descent = 0.0f;
};
const Face kFaces[] = {
    {"DroidSansFallback.ttf", "zh-Hant", "bold",
     "\"Noto Sans CJK TC\", \"Noto Sans TC\", \"PingFang TC\", \"Microsoft JhengHei\", ", 1.043f, 0.266f},
    {"DroidSansFallback.ttf", "", "bold",
     "\"Noto Sans CJK SC\", \"Noto Sans SC\", \"PingFang SC\", \"Microsoft YaHei\", ", 1.043f, 0.266f},
    {"MTLmr3m.ttf", "", "bold", "\"Noto Sans CJK JP\", \"Noto Sans JP\", \"Hiragino Sans\", \"Yu Gothic\", ",
     0.88f, 0.12f},
    {"UnDotumBold.ttf", "", "bold",
     "\"Noto Sans CJK KR\", \"Noto Sans KR\", \"Apple SD Gothic Neo\", \"Malgun Gothic\", ", 0.963f, 0.25f},
    {"Neris-Black.otf", "", "900", ""},
};

// clang-format off
EM_JS(void, numbrel_font_metrics, (const char* fontText, float* out), {
    if (!Module.numbrelGlyphCanvas) {
        var canvas = document.createElement("canvas");
        Module.numbrelGlyphCanvas = canvas;
        Module.numbrelGlyphContext = canvas.getContext("2d", {willReadFrequently : true});
    }
    var context = Module.numbrelGlyphContext;
    context.font = UTF8ToString(fontText);
    var m = context.measureText("Hg");
    var ascent = m.fontBoundingBoxAscent !== undefined ? m.fontBoundingBoxAscent : m.actualBoundingBoxAscent;
    var descent =
        m.fontBoundingBoxDescent !== undefined ? m.fontBoundingBoxDescent : m.actualBoundingBoxDescent;
    HEAPF32[out >> 2] = ascent;
    HEAPF32[(out >> 2) + 1] = descent;
});
// clang-format on

// Measures one code point: advance, then the ink box (left, top above the baseline, width,
// height) in whole pixels with a pixel of margin. Returns width * height.
// clang-format off
EM_JS(int, numbrel_glyph_measure, (const char* fontText, int code, float* out), {
    var context = Module.numbrelGlyphContext;
    context.font = UTF8ToString(fontText);
    var text = String.fromCodePoint(code);
    var m = context.measureText(text);
    var left = Math.floor(-m.actualBoundingBoxLeft) - 1;
    var right = Math.ceil(m.actualBoundingBoxRight) + 1;
    var top = Math.ceil(m.actualBoundingBoxAscent) + 1;
    var bottom = Math.ceil(m.actualBoundingBoxDescent) + 1;
    var width = right - left, height = top + bottom;
    if (!(width > 2 && height > 2) || !isFinite(width) || !isFinite(height)) width = height = 0;
    HEAPF32[out >> 2] = m.width;
    HEAPF32[(out >> 2) + 1] = left;
    HEAPF32[(out >> 2) + 2] = top;
    HEAPF32[(out >> 2) + 3] = width;
    HEAPF32[(out >> 2) + 4] = height;
    return width * height;
});
// clang-format on

// Draws the code point white on transparent and copies its coverage (alpha) to out, a byte every
// 4 along a row and rowStride bytes between rows (the alpha bytes of a glyph page's cell).
// clang-format off
EM_JS(void, numbrel_glyph_draw,
      (const char* fontText, int code, int left, int top, int width, int height, unsigned char* out,
       int rowStride), {
    var canvas = Module.numbrelGlyphCanvas;
    if (canvas.width < width) canvas.width = width;
    if (canvas.height < height) canvas.height = height;
    var context = Module.numbrelGlyphContext;
    context.clearRect(0, 0, width, height);
    context.font = UTF8ToString(fontText);
    context.fillStyle = "#fff";
    context.textBaseline = "alphabetic";
    context.textAlign = "left";
    context.fillText(String.fromCodePoint(code), -left, top);
    var pixels = context.getImageData(0, 0, width, height).data;
    for (var row = 0; row < height; ++row)
        for (var col = 0; col < width; ++col)
            HEAPU8[out + row * rowStride + col * 4] = pixels[(row * width + col) * 4 + 3];
});
// clang-format on

std::unordered_set<std::string>& announced() {
    static std::unordered_set<std::string> fonts;
    return fonts;
}

class CanvasFace final : public OutlineFace {
public:
    explicit CanvasFace(std::string css) : css_(std::move(css)) {}

    OutlineGlyphInk measure(char32_t code) override {
        OutlineGlyphInk ink;
        if (code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return ink;
        float box[5] = {};
        const int area = numbrel_glyph_measure(css_.c_str(), static_cast<int>(code), box);
        ink.advance = box[0];
        if (area <= 0) return ink; // a blank such as the space
        ink.left = static_cast<int>(box[1]);
        ink.top = static_cast<int>(box[2]);
        ink.width = static_cast<int>(box[3]);
        ink.height = static_cast<int>(box[4]);
        return ink;
    }

    void draw(char32_t code, const OutlineGlyphInk& ink, const OutlineGlyphCell& cell) override {
        numbrel_glyph_draw(css_.c_str(), static_cast<int>(code), ink.left, ink.top, ink.width, ink.height,
                           cell.alpha, static_cast<int>(cell.rowStride));
    }

    // Glyphs are measured one by one, so the browser's pair kerning does not reach the labels.
    float kerning(char32_t, char32_t) override { return 0.0f; }
    bool hasKerning() const override { return false; }

private:
    std::string css_; // the CSS font of this size
};

} // namespace

// Whole pixels: the canvas draws at whole sizes, and labels of nearly one size share pages.
long outlineFaceSizeStep(float size) {
    return std::max(1L, std::lround(size));
}

std::unique_ptr<OutlineFace> openOutlineFace(const std::string& fontFile, float size) {
    const long pixels = outlineFaceSizeStep(size);
    const std::string& language = OutlineFont::getLanguage();
    std::string weight = "normal", families;
    float lineAscent = 0.0f, lineDescent = 0.0f;
    for (const Face& f : kFaces) {
        if (fontFile != f.file || (*f.language && language != f.language)) continue;
        weight = f.weight;
        families = f.families;
        lineAscent = f.ascent;
        lineDescent = f.descent;
        break;
    }
    if (announced().insert(fontFile).second)
        log("font %s is drawn by the browser's own fonts", fontFile.c_str());
    const std::string css = weight + " " + std::to_string(pixels) + "px " + families + "sans-serif";

    auto face = std::make_unique<CanvasFace>(css);
    face->path = css;
    face->size = static_cast<float>(pixels);
    float metrics[2] = {};
    numbrel_font_metrics(css.c_str(), metrics);
    if (lineAscent > 0.0f) {
        metrics[0] = lineAscent * face->size;
        metrics[1] = lineDescent * face->size;
    }
    face->ascender = std::isfinite(metrics[0]) && metrics[0] > 0 ? std::ceil(metrics[0]) : face->size * 0.8f;
    const float descender =
        std::isfinite(metrics[1]) && metrics[1] > 0 ? std::ceil(metrics[1]) : face->size * 0.2f;
    face->lineHeight = std::max(face->ascender + descender, face->size);
    return face;
}

void forgetOutlineFaces() {
    announced().clear();
}

} // namespace engine
