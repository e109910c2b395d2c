// Outline fonts as every build has them: the cache of fonts and glyphs, and the glyph pages.
// The glyphs themselves come from the build's face (OutlineFontFace.h).
#include "engine/graphics/OutlineFont.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/graphics/OutlineFontFace.h"
#include "engine/graphics/Texture.h"

namespace engine {

namespace {

constexpr int kPageSide = 512;
constexpr int kMaxPageSide = 4096;
constexpr float kMaxFontSize = 1024.0f;

// Fonts by file and size step.
std::unordered_map<std::string, std::shared_ptr<OutlineFont>>& fontCache() {
    static std::unordered_map<std::string, std::shared_ptr<OutlineFont>> fonts;
    return fonts;
}

std::vector<std::string>& fallbackChain() {
    static std::vector<std::string> chain = {"DejaVuSans-Bold.ttf"};
    return chain;
}

// "font\ncode" of every character already logged as missing from a whole chain: once each,
// whatever the size.
std::string& textLanguage() {
    static std::string language;
    return language;
}

std::unordered_set<std::string>& loggedMissing() {
    static std::unordered_set<std::string> logged;
    return logged;
}

constexpr int kNoFace = -1;     // no font of the chain has the glyph: the font's own box
constexpr int kPrimaryFace = 0; // the font itself; fallback i is face i + 1

} // namespace

struct OutlineFont::Impl {
    struct Page {
        std::unique_ptr<Texture> texture;
        std::vector<uint8_t> pixels; // what the texture will hold after the next commit
        int side = kPageSide;
        int penX = 1, penY = 1, shelfHeight = 0;
        bool dirty = false;
    };

    std::string name;
    std::unique_ptr<OutlineFace> face;
    float requestedSize = 0.0f;
    std::unordered_map<char32_t, LabelGlyph> glyphs;
    std::vector<std::unique_ptr<Page>> pages;
    // The chain's other faces, opened the first time a character is missing; a file that is
    // the font itself (a stand-in such as DejaVu for Neris) is left out.
    std::vector<std::unique_ptr<OutlineFace>> fallbacks;
    bool fallbacksOpened = false;
    std::unordered_map<char32_t, int> faceOfCode;

    void openFallbacks() {
        fallbacksOpened = true;
        for (const std::string& file : fallbackChain()) {
            if (file == name) continue;
            std::unique_ptr<OutlineFace> fallback = openOutlineFace(file, requestedSize);
            if (fallback && fallback->path != face->path) fallbacks.push_back(std::move(fallback));
        }
    }

    int faceFor(char32_t code) {
        if (auto it = faceOfCode.find(code); it != faceOfCode.end()) return it->second;
        int chosen = kNoFace;
        if (code < 0x20 || face->hasGlyph(code)) {
            chosen = kPrimaryFace;
        } else {
            if (!fallbacksOpened) openFallbacks();
            for (size_t i = 0; i < fallbacks.size() && chosen == kNoFace; ++i)
                if (fallbacks[i]->hasGlyph(code)) chosen = static_cast<int>(i) + 1;
            if (chosen == kNoFace &&
                loggedMissing().insert(name + '\n' + std::to_string(static_cast<unsigned>(code))).second)
                logAt(LogLevel::Warning,
                      "outline font %s: no glyph for U+%04X in it or its fallback fonts; showing its box",
                      name.c_str(), static_cast<unsigned>(code));
        }
        faceOfCode.emplace(code, chosen);
        return chosen;
    }

    OutlineFace& faceAt(int index) {
        return index > kPrimaryFace ? *fallbacks[static_cast<size_t>(index - 1)] : *face;
    }

    Page& newPage(int side) {
        auto page = std::make_unique<Page>();
        page->side = side;
        // White with zero alpha, so filtering at glyph edges never pulls in black.
        page->pixels.assign(static_cast<size_t>(side) * static_cast<size_t>(side) * 4, 255);
        for (size_t i = 3; i < page->pixels.size(); i += 4)
            page->pixels[i] = 0;
        page->texture = std::make_unique<Texture>(name + "@" + std::to_string(face->size) + "#" +
                                                      std::to_string(pages.size()),
                                                  side, side, page->pixels);
        pages.push_back(std::move(page));
        return *pages.back();
    }

    // Finds room for a w x h bitmap (one pixel of gutter around it); returns its page and corner.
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
        if (code < 0x20) return glyph; // control characters take no room
        // A fallback's glyph sits on this font's baseline: its ink top is measured from the
        // baseline, which this font places at its own ascender.
        OutlineFace& source = faceAt(faceFor(code));
        const OutlineGlyphInk ink = source.measure(code);
        glyph.advance = ink.advance;
        if (ink.width <= 0 || ink.height <= 0) return glyph; // a blank such as the space
        const int w = ink.width, h = ink.height;
        int x = 0, y = 0;
        Page* page = place(w, h, x, y);
        if (!page) {
            logAt(LogLevel::Warning, "outline font %s: glyph U+%04X is too large for a page; not drawn",
                  name.c_str(), static_cast<unsigned>(code));
            return glyph;
        }
        const size_t rowStride = static_cast<size_t>(page->side) * OutlineGlyphCell::kPixelBytes;
        OutlineGlyphCell cell;
        cell.alpha = page->pixels.data() + static_cast<size_t>(y) * rowStride +
                     static_cast<size_t>(x) * OutlineGlyphCell::kPixelBytes + 3;
        cell.rowStride = rowStride;
        source.draw(code, ink, cell);
        page->dirty = true;
        const float side = static_cast<float>(page->side);
        glyph.offsetX = static_cast<float>(ink.left);
        glyph.offsetY = face->ascender - static_cast<float>(ink.top);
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
    auto& fonts = fontCache();
    const std::string key = fontFile + '\n' + std::to_string(outlineFaceSizeStep(size));
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;

    std::unique_ptr<OutlineFace> face = openOutlineFace(fontFile, size);
    if (!face) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->name = fontFile;
    impl->face = std::move(face);
    impl->requestedSize = size;
    std::shared_ptr<OutlineFont> font(new OutlineFont(std::move(impl)));
    fonts.emplace(key, font);
    return font;
}

void OutlineFont::clearCache() {
    fontCache().clear();
    loggedMissing().clear();
    forgetOutlineFaces();
}

void OutlineFont::setFallbackFonts(std::vector<std::string> fontFiles) {
    fallbackChain() = std::move(fontFiles);
    clearCache();
}

const std::vector<std::string>& OutlineFont::getFallbackFonts() {
    return fallbackChain();
}

void OutlineFont::setLanguage(const std::string& tag) {
    std::string language = outlineFontWritingSystem(tag);
    if (language == textLanguage()) return;
    textLanguage() = std::move(language);
    clearCache();
}

const std::string& OutlineFont::getLanguage() {
    return textLanguage();
}

std::string outlineFontWritingSystem(const std::string& tag) {
    // Subtags lower case, split at '-' or '_' ("zh_TW", "zh-Hant-HK"; Android's "zh-rTW").
    std::vector<std::string> parts(1);
    for (char c : tag) {
        if (c == '-' || c == '_') {
            parts.emplace_back();
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            parts.back() += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        } else {
            return {}; // not a language tag
        }
    }
    if (parts.front() != "zh") return parts.front();
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string part = parts[i];
        if (part.size() == 3 && part[0] == 'r') part.erase(0, 1);
        if (part == "hans") return "zh-Hans";
        if (part == "hant" || part == "tw" || part == "hk" || part == "mo") return "zh-Hant";
    }
    return "zh-Hans";
}

bool OutlineFont::hasGlyph(char32_t code) {
    return impl_->faceFor(code) != kNoFace;
}

const LabelGlyph* OutlineFont::findGlyph(char32_t code) {
    auto it = impl_->glyphs.find(code);
    if (it == impl_->glyphs.end()) it = impl_->glyphs.emplace(code, impl_->rasterise(code)).first;
    return &it->second;
}

float OutlineFont::getKerning(char32_t first, char32_t second) {
    // Pairs are kerned by the file that draws both; across two files there is no pair table.
    const int face = impl_->faceFor(first);
    if (face == kNoFace || face != impl_->faceFor(second)) return 0.0f;
    return impl_->faceAt(face).kerning(first, second);
}

bool OutlineFont::hasKerning() const {
    return impl_->face->hasKerning();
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
    return impl_->face->path;
}
float OutlineFont::getSize() const {
    return impl_->face->size;
}
float OutlineFont::getLineHeight() const {
    return impl_->face->lineHeight;
}
float OutlineFont::getAscender() const {
    return impl_->face->ascender;
}
int OutlineFont::getPageCount() const {
    return static_cast<int>(impl_->pages.size());
}

} // namespace engine
