// The browser build's outline fonts (engine/graphics/OutlineFont.h): glyphs drawn by the
// browser's own text rendering on an off-screen canvas, in place of FreeType, which has no
// browser build here. The browser's fonts cover Chinese, Japanese, Korean and Cyrillic on every
// phone, so the game's large font files stay out of the page's download. Chosen by the web
// build's CMake.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/graphics/OutlineFont.h"
#include "engine/graphics/Texture.h"

namespace engine {
namespace {

constexpr int kPageSide = 512;
constexpr int kMaxPageSide = 4096;
constexpr float kMaxFontSize = 1024.0f;

// The face each of the game's font files stands for; the browser picks a font of the system
// that has the glyphs.
struct Face {
    const char* file;
    const char* weight; // CSS font weight
};
const Face kFaces[] = {
    {"DroidSansFallback.ttf", "normal"},
    {"MTLmr3m.ttf", "normal"},
    {"UnDotumBold.ttf", "bold"},
    {"Neris-Black.otf", "900"},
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

// Draws the code point white on transparent and copies its coverage (alpha) into out.
// clang-format off
EM_JS(void, numbrel_glyph_draw,
      (const char* fontText, int code, int left, int top, int width, int height, unsigned char* out), {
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
    for (var i = 0, n = width * height; i < n; ++i)
        HEAPU8[out + i] = pixels[i * 4 + 3];
});
// clang-format on

struct FontCacheState {
    std::unordered_map<std::string, std::shared_ptr<OutlineFont>> fonts;
    std::unordered_set<std::string> announced;
};

FontCacheState& cacheState() {
    static FontCacheState state;
    return state;
}

} // namespace

struct OutlineFont::Impl {
    struct Page {
        std::unique_ptr<Texture> texture;
        std::vector<uint8_t> pixels;
        int side = kPageSide;
        int penX = 1, penY = 1, shelfHeight = 0;
        bool dirty = false;
    };

    std::string name;
    std::string css; // the CSS font of this size
    float size = 0.0f;
    float lineHeight = 0.0f;
    float ascender = 0.0f;
    std::unordered_map<char32_t, LabelGlyph> glyphs;
    std::vector<std::unique_ptr<Page>> pages;

    Page& newPage(int side) {
        auto page = std::make_unique<Page>();
        page->side = side;
        // White with zero alpha, so filtering at glyph edges never pulls in black.
        page->pixels.assign(static_cast<size_t>(side) * static_cast<size_t>(side) * 4, 255);
        for (size_t i = 3; i < page->pixels.size(); i += 4)
            page->pixels[i] = 0;
        page->texture = std::make_unique<Texture>(
            name + "@" + std::to_string(size) + "#" + std::to_string(pages.size()), side, side, page->pixels);
        pages.push_back(std::move(page));
        return *pages.back();
    }

    Page* place(int w, int h, int& x, int& y) {
        if (w + 2 > kMaxPageSide || h + 2 > kMaxPageSide) return nullptr;
        Page* page = pages.empty() ? nullptr : pages.back().get();
        if (page) {
            if (page->penX + w + 1 > page->side) {
                page->penY += page->shelfHeight + 1;
                page->penX = 1;
                page->shelfHeight = 0;
            }
            if (page->penX + w + 1 > page->side || page->penY + h + 1 > page->side) page = nullptr;
        }
        if (!page) {
            int side = kPageSide;
            while (side < w + 2 || side < h + 2)
                side *= 2;
            page = &newPage(side);
        }
        x = page->penX;
        y = page->penY;
        page->penX += w + 1;
        page->shelfHeight = std::max(page->shelfHeight, h);
        return page;
    }

    LabelGlyph rasterise(char32_t code) {
        LabelGlyph glyph;
        if (code < 0x20 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return glyph;
        float box[5] = {};
        const int area = numbrel_glyph_measure(css.c_str(), static_cast<int>(code), box);
        glyph.advance = box[0];
        if (area <= 0) return glyph; // a blank such as the space
        const int left = static_cast<int>(box[1]), top = static_cast<int>(box[2]);
        const int w = static_cast<int>(box[3]), h = static_cast<int>(box[4]);
        int x = 0, y = 0;
        Page* page = place(w, h, x, y);
        if (!page) {
            logAt(LogLevel::Warning, "outline font %s: glyph U+%04X is too large for a page; not drawn",
                  name.c_str(), static_cast<unsigned>(code));
            return glyph;
        }
        std::vector<uint8_t> coverage(static_cast<size_t>(w) * static_cast<size_t>(h));
        numbrel_glyph_draw(css.c_str(), static_cast<int>(code), left, top, w, h, coverage.data());
        for (int row = 0; row < h; ++row) {
            uint8_t* dst = page->pixels.data() + (static_cast<size_t>(y + row) * page->side + x) * 4;
            for (int col = 0; col < w; ++col)
                dst[col * 4 + 3] = coverage[static_cast<size_t>(row) * w + col];
        }
        page->dirty = true;
        const float side = static_cast<float>(page->side);
        glyph.offsetX = static_cast<float>(left);
        glyph.offsetY = ascender - static_cast<float>(top);
        glyph.width = static_cast<float>(w);
        glyph.height = static_cast<float>(h);
        glyph.texture = page->texture.get();
        glyph.u0 = static_cast<float>(x) / side;
        glyph.v0 = static_cast<float>(y) / side;
        glyph.u1 = static_cast<float>(x + w) / side;
        glyph.v1 = static_cast<float>(y + h) / side;
        return glyph;
    }
};

OutlineFont::OutlineFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OutlineFont::~OutlineFont() = default;

std::shared_ptr<OutlineFont> OutlineFont::load(const std::string& fontFile, float size) {
    if (!(size > 0.0f) || !std::isfinite(size)) {
        logAt(LogLevel::Warning, "outline font %s: unusable size %g", fontFile.c_str(),
              static_cast<double>(size));
        return nullptr;
    }
    if (size > kMaxFontSize) {
        logAt(LogLevel::Warning, "outline font %s: size %g is capped at %g", fontFile.c_str(),
              static_cast<double>(size), static_cast<double>(kMaxFontSize));
        size = kMaxFontSize;
    }
    // Whole pixels: the canvas draws at whole sizes, and labels of nearly one size share pages.
    const int pixels = std::max(1, static_cast<int>(std::lround(size)));
    FontCacheState& state = cacheState();
    const std::string key = fontFile + '\n' + std::to_string(pixels);
    if (auto it = state.fonts.find(key); it != state.fonts.end()) return it->second;

    std::string weight = "normal";
    for (const Face& f : kFaces)
        if (fontFile == f.file) weight = f.weight;
    if (state.announced.insert(fontFile).second)
        log("font %s is drawn by the browser's own fonts", fontFile.c_str());
    const std::string css = weight + " " + std::to_string(pixels) + "px sans-serif";

    auto impl = std::make_unique<Impl>();
    impl->name = fontFile;
    impl->css = css;
    impl->size = static_cast<float>(pixels);
    float metrics[2] = {};
    numbrel_font_metrics(css.c_str(), metrics);
    impl->ascender = std::isfinite(metrics[0]) && metrics[0] > 0 ? std::ceil(metrics[0]) : impl->size * 0.8f;
    const float descender =
        std::isfinite(metrics[1]) && metrics[1] > 0 ? std::ceil(metrics[1]) : impl->size * 0.2f;
    impl->lineHeight = std::max(impl->ascender + descender, impl->size);
    std::shared_ptr<OutlineFont> font(new OutlineFont(std::move(impl)));
    state.fonts.emplace(key, font);
    return font;
}

void OutlineFont::clearCache() {
    FontCacheState& state = cacheState();
    state.fonts.clear();
    state.announced.clear();
}

const LabelGlyph* OutlineFont::findGlyph(char32_t code) {
    auto it = impl_->glyphs.find(code);
    if (it == impl_->glyphs.end()) it = impl_->glyphs.emplace(code, impl_->rasterise(code)).first;
    return &it->second;
}

// Glyphs are measured one by one, so the browser's pair kerning does not reach the labels.
float OutlineFont::getKerning(char32_t, char32_t) {
    return 0.0f;
}

bool OutlineFont::hasKerning() const {
    return false;
}

void OutlineFont::commitPages() {
    for (auto& page : impl_->pages) {
        if (!page->dirty) continue;
        page->texture->replacePixels(page->side, page->side, page->pixels);
        page->dirty = false;
    }
}

const std::string& OutlineFont::getName() const {
    return impl_->name;
}
const std::string& OutlineFont::getPath() const {
    return impl_->css;
}
float OutlineFont::getSize() const {
    return impl_->size;
}
float OutlineFont::getLineHeight() const {
    return impl_->lineHeight;
}
float OutlineFont::getAscender() const {
    return impl_->ascender;
}
int OutlineFont::getPageCount() const {
    return static_cast<int>(impl_->pages.size());
}

} // namespace engine
