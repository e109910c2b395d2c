#include "engine/graphics/OutlineFont.h"

#include <cmath>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/graphics/Texture.h"

namespace engine {

namespace {

constexpr int kPageSide = 512;
constexpr int kMaxPageSide = 4096;
constexpr float kMaxFontSize = 1024.0f;
// Where the desktop finds fonts the generated assets do not carry.
const char* const kSystemFontRoots[] = {"/usr/share/fonts", "/usr/local/share/fonts"};

struct Substitute {
    const char* wanted;
    const char* replacement;
    bool announce; // a different face: say so once
};
// Fonts named by the game that a Debian system packages under another name or not at all.
const Substitute kSubstitutes[] = {
    {"DroidSansFallback.ttf", "DroidSansFallbackFull.ttf", false},
    {"Neris-Black.otf", "DejaVuSans-Bold.ttf", true},
};

struct FreeTypeLibrary {
    FT_Library library = nullptr;
    FreeTypeLibrary() {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            logAt(LogLevel::Error, "FreeType could not start; outline-font labels stay empty");
        }
    }
    ~FreeTypeLibrary() {
        if (library) FT_Done_FreeType(library);
    }
};

// Every face holds the library, so it outlives them whatever order statics die in.
std::shared_ptr<FreeTypeLibrary> freeTypeLibrary() {
    static auto library = std::make_shared<FreeTypeLibrary>();
    return library;
}

struct FontCacheState {
    std::unordered_map<std::string, std::shared_ptr<OutlineFont>> fonts;
    std::unordered_map<std::string, std::string> systemPaths; // name -> path ("" = not there)
    std::unordered_set<std::string> announced;
};

FontCacheState& cacheState() {
    static FontCacheState state;
    return state;
}

std::string findInSystemFolders(const std::string& name) {
    auto& known = cacheState().systemPaths;
    if (auto it = known.find(name); it != known.end()) return it->second;
    std::string found;
    namespace fs = std::filesystem;
    for (const char* root : kSystemFontRoots) {
        std::error_code ec;
        fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            if (it->path().filename() == name && it->is_regular_file(ec)) {
                found = it->path().string();
                break;
            }
        }
        if (!found.empty()) break;
    }
    known.emplace(name, found);
    return found;
}

std::string findFontFile(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos) return {};
    FileUtils& files = FileUtils::get();
    std::string path = files.fullPathForFilename(name);
    if (!path.empty()) return path;
    if (name.find('/') != std::string::npos) return {};
    path = files.fullPathForFilename("fonts/" + name);
    if (!path.empty()) return path;
    return findInSystemFolders(name);
}

} // namespace

struct OutlineFont::Impl {
    struct Page {
        std::unique_ptr<Texture> texture;
        std::vector<uint8_t> pixels; // what the texture will hold after the next commit
        int side = kPageSide;
        int penX = 1, penY = 1, shelfHeight = 0;
        bool dirty = false;
    };

    std::shared_ptr<FreeTypeLibrary> library;
    FT_Face face = nullptr;
    std::string name;
    std::string path;
    float size = 0.0f;
    float lineHeight = 0.0f;
    float ascender = 0.0f;
    bool kerning = false;
    bool reportedMissing = false;
    std::unordered_map<char32_t, LabelGlyph> glyphs;
    std::vector<std::unique_ptr<Page>> pages;

    ~Impl() {
        if (face) FT_Done_Face(face);
    }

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
        FT_UInt index = FT_Get_Char_Index(face, code);
        if (index == 0 && !reportedMissing) {
            reportedMissing = true;
            logAt(LogLevel::Warning,
                  "outline font %s has no glyph for U+%04X (and maybe others); showing its box", name.c_str(),
                  static_cast<unsigned>(code));
        }
        // Outlines first; a bitmap-only face gets its bitmaps.
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0 &&
            FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) {
            glyph.advance = size * 0.5f;
            return glyph;
        }
        FT_GlyphSlot slot = face->glyph;
        glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
        const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY,
                   mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
        if (w <= 0 || h <= 0 || !bitmap.buffer || (!gray && !mono)) return glyph;
        int x = 0, y = 0;
        Page* page = place(w, h, x, y);
        if (!page) {
            logAt(LogLevel::Warning, "outline font %s: glyph U+%04X is too large for a page; not drawn",
                  name.c_str(), static_cast<unsigned>(code));
            return glyph;
        }
        const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
        for (int row = 0; row < h; ++row) {
            const unsigned char* src =
                bitmap.buffer + static_cast<ptrdiff_t>(bitmap.pitch < 0 ? h - 1 - row : row) * pitch;
            uint8_t* dst = page->pixels.data() + (static_cast<size_t>(y + row) * page->side + x) * 4;
            for (int col = 0; col < w; ++col) {
                uint8_t coverage = gray ? src[col] : ((src[col >> 3] >> (7 - (col & 7))) & 1) ? 255 : 0;
                dst[col * 4 + 3] = coverage;
            }
        }
        page->dirty = true;
        const float side = static_cast<float>(page->side);
        glyph.offsetX = static_cast<float>(slot->bitmap_left);
        glyph.offsetY = ascender - static_cast<float>(slot->bitmap_top);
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
    const long size26 = std::lround(static_cast<double>(size) * 64.0);
    FontCacheState& state = cacheState();
    const std::string key = fontFile + '\n' + std::to_string(size26);
    if (auto it = state.fonts.find(key); it != state.fonts.end()) return it->second;

    std::string path = findFontFile(fontFile);
    if (path.empty()) {
        for (const auto& substitute : kSubstitutes) {
            if (fontFile != substitute.wanted) continue;
            path = findFontFile(substitute.replacement);
            if (!path.empty() && substitute.announce && state.announced.insert(fontFile).second)
                log("font %s is not available; using %s in its place", fontFile.c_str(),
                    substitute.replacement);
        }
    }
    if (path.empty()) {
        reportMissingAsset("font", fontFile);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->library = freeTypeLibrary();
    if (!impl->library->library || FT_New_Face(impl->library->library, path.c_str(), 0, &impl->face) != 0) {
        impl->face = nullptr;
        logAt(LogLevel::Error, "outline font %s: %s cannot be opened", fontFile.c_str(), path.c_str());
        reportMissingAsset("font", fontFile);
        return nullptr;
    }
    if (FT_Set_Char_Size(impl->face, 0, static_cast<FT_F26Dot6>(size26), 72, 72) != 0) {
        logAt(LogLevel::Error, "outline font %s: cannot be set to size %g", fontFile.c_str(),
              static_cast<double>(size));
        reportMissingAsset("font", fontFile);
        return nullptr;
    }
    impl->name = fontFile;
    impl->path = path;
    impl->size = static_cast<float>(size26) / 64.0f;
    const FT_Size_Metrics& metrics = impl->face->size->metrics;
    impl->ascender = static_cast<float>(metrics.ascender) / 64.0f;
    impl->lineHeight = static_cast<float>(metrics.height) / 64.0f;
    if (impl->lineHeight <= 0.0f) impl->lineHeight = impl->size * 1.2f;
    if (impl->ascender <= 0.0f) impl->ascender = impl->size * 0.8f;
    impl->kerning = FT_HAS_KERNING(impl->face);
    std::shared_ptr<OutlineFont> font(new OutlineFont(std::move(impl)));
    state.fonts.emplace(key, font);
    return font;
}

void OutlineFont::clearCache() {
    FontCacheState& state = cacheState();
    state.fonts.clear();
    state.systemPaths.clear();
    state.announced.clear();
}

const LabelGlyph* OutlineFont::findGlyph(char32_t code) {
    auto it = impl_->glyphs.find(code);
    if (it == impl_->glyphs.end()) it = impl_->glyphs.emplace(code, impl_->rasterise(code)).first;
    return &it->second;
}

float OutlineFont::getKerning(char32_t first, char32_t second) {
    if (!impl_->kerning) return 0.0f;
    FT_Vector delta{};
    FT_UInt left = FT_Get_Char_Index(impl_->face, first), right = FT_Get_Char_Index(impl_->face, second);
    if (left == 0 || right == 0) return 0.0f;
    if (FT_Get_Kerning(impl_->face, left, right, FT_KERNING_DEFAULT, &delta) != 0) return 0.0f;
    return static_cast<float>(delta.x) / 64.0f;
}

bool OutlineFont::hasKerning() const {
    return impl_->kerning;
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
    return impl_->path;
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
