// The native builds' outline-font faces (OutlineFontFace.h): font files found through FileUtils
// or in the system's font folders, glyphs rasterised by FreeType.
#include "engine/graphics/OutlineFontFace.h"

#include <cmath>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/graphics/OutlineFont.h"

namespace engine {

namespace {

// Where the desktop finds fonts the generated assets do not carry.
const char* const kSystemFontRoots[] = {"/usr/share/fonts", "/usr/local/share/fonts"};

struct Substitute {
    const char* wanted;
    const char* language; // the texts' writing system it serves; "" for any
    const char* replacement;
    long faceIndex; // the face in a collection
    bool announce;  // a different face: say so once
};
// Fonts named by the game that a Debian system packages under another name or not at all; the
// first entry found for a name and language wins. The game's CJK fonts are the bold faces of one
// collection, each language with its own regional forms, which the build cuts under the game's
// names (and "Name.zh-Hant.ttf" for traditional Chinese): these serve where the cut fonts are not,
// after a file of the name itself.
const Substitute kSubstitutes[] = {
    {"DroidSansFallback.ttf", "", "DroidSansFallbackFull.ttf", 0, false},
    {"DroidSansFallback.ttf", "zh-Hant", "NotoSansCJK-Bold.ttc", 3, false},
    {"DroidSansFallback.ttf", "", "NotoSansCJK-Bold.ttc", 2, false},
    {"MTLmr3m.ttf", "", "NotoSansCJK-Bold.ttc", 0, false},
    {"UnDotumBold.ttf", "", "NotoSansCJK-Bold.ttc", 1, false},
    {"Neris-Black.otf", "", "DejaVuSans-Bold.ttf", 0, true},
};

// A failed start leaves library null. The object still exists and is shared, and open() tests the
// pointer, so each later font fails there instead of calling into FreeType.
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

// Kept until forgetOutlineFaces(). A failed search is remembered too, so a missing font does not
// walk the system folders at every load; a file installed meanwhile stays unseen until then.
struct LookupState {
    std::unordered_map<std::string, std::string> systemPaths; // name -> path ("" = not there)
    std::unordered_set<std::string> announced;
};

LookupState& lookupState() {
    static LookupState state;
    return state;
}

std::string findInSystemFolders(const std::string& name) {
    auto& known = lookupState().systemPaths;
    if (auto it = known.find(name); it != known.end()) return it->second;
    std::string found;
    namespace fs = std::filesystem;
    for (const char* root : kSystemFontRoots) {
        std::error_code ec;
        // The error-code forms keep a missing root or an unreadable folder from throwing: the
        // error ends the walk of this root and the next one is tried.
        fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            // The name must match exactly, letter case included, and the first match in the folder
            // walk wins.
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

// Looks for the name as given, then under "fonts/", then in the system folders; the first hit wins
// and an empty result means not found. A name containing ".." is refused outright, and one with a
// folder in it is tried only as given.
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

class FreeTypeFace final : public OutlineFace {
public:
    FreeTypeFace(std::string name, std::shared_ptr<FreeTypeLibrary> library)
        : name_(std::move(name)), library_(std::move(library)) {}
    ~FreeTypeFace() override {
        // This runs before the members are destroyed, so library_ still keeps FreeType alive while
        // the face is released.
        if (face_) FT_Done_Face(face_);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    bool open(const std::string& file, long faceIndex, float requested) {
        const long size26 = outlineFaceSizeStep(requested);
        if (!library_->library || FT_New_Face(library_->library, file.c_str(), faceIndex, &face_) != 0) {
            face_ = nullptr;
            logAt(LogLevel::Error, "outline font %s: %s cannot be opened", name_.c_str(), file.c_str());
            return false;
        }
        if (FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(size26), 72, 72) != 0) {
            logAt(LogLevel::Error, "outline font %s: cannot be set to size %g", name_.c_str(),
                  static_cast<double>(requested));
            return false;
        }
        path = faceIndex == 0 ? file : file + "#" + std::to_string(faceIndex);
        size = static_cast<float>(size26) / 64.0f;
        const FT_Size_Metrics& metrics = face_->size->metrics;
        ascender = static_cast<float>(metrics.ascender) / 64.0f;
        lineHeight = static_cast<float>(metrics.height) / 64.0f;
        if (lineHeight <= 0.0f) lineHeight = size * 1.2f;
        if (ascender <= 0.0f) ascender = size * 0.8f;
        kerning_ = FT_HAS_KERNING(face_);
        return true;
    }

    OutlineGlyphInk measure(char32_t code) override {
        OutlineGlyphInk ink;
        // A code point the file lacks gets its "missing" box; the font's chain has said so.
        FT_UInt index = FT_Get_Char_Index(face_, code);
        // Outlines first; a bitmap-only face gets its bitmaps.
        if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0 &&
            FT_Load_Glyph(face_, index, FT_LOAD_RENDER) != 0) {
            // Neither load worked: the character becomes a blank half an em wide (10 points at
            // size 20), so the text around it keeps its place.
            ink.advance = size * 0.5f;
            return ink;
        }
        FT_GlyphSlot slot = face_->glyph;
        // FreeType gives the advance in 1/64 units: 640 is 10 points.
        ink.advance = static_cast<float>(slot->advance.x) / 64.0f;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
        const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY,
                   mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
        // The box stays empty but the advance is kept, which is how a space takes up room. Pixel
        // modes other than gray and mono also end here, because draw() can read only those two.
        if (w <= 0 || h <= 0 || !bitmap.buffer || (!gray && !mono)) return ink;
        ink.left = slot->bitmap_left;
        ink.top = slot->bitmap_top;
        ink.width = w;
        ink.height = h;
        return ink;
    }

    // The glyph slot still holds the bitmap measure() rendered.
    void draw(char32_t, const OutlineGlyphInk& ink, const OutlineGlyphCell& cell) override {
        const FT_Bitmap& bitmap = face_->glyph->bitmap;
        const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
        const int h = ink.height;
        // A negative pitch means the rows are stored bottom up, so they are read in reverse: with
        // h = 10, row 0 comes from stored row 9.
        const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
        for (int row = 0; row < h; ++row) {
            const unsigned char* src =
                bitmap.buffer + static_cast<ptrdiff_t>(bitmap.pitch < 0 ? h - 1 - row : row) * pitch;
            for (int col = 0; col < ink.width; ++col) {
                // Gray bitmaps hold one coverage byte per pixel. Mono ones pack eight pixels to a
                // byte, highest bit first: column 10 is bit 5 of byte 1, and becomes 255 or 0.
                uint8_t coverage = gray ? src[col] : ((src[col >> 3] >> (7 - (col & 7))) & 1) ? 255 : 0;
                cell.setCoverage(row, col, coverage);
            }
        }
    }

    float kerning(char32_t first, char32_t second) override {
        if (!kerning_) return 0.0f;
        FT_Vector delta{};
        FT_UInt left = FT_Get_Char_Index(face_, first), right = FT_Get_Char_Index(face_, second);
        // Index 0 is the "missing" glyph, which has no pairs of its own.
        if (left == 0 || right == 0) return 0.0f;
        if (FT_Get_Kerning(face_, left, right, FT_KERNING_DEFAULT, &delta) != 0) return 0.0f;
        return static_cast<float>(delta.x) / 64.0f;
    }

    bool hasKerning() const override { return kerning_; }

    // A false answer here sends OutlineFont on to its fallback fonts for this character.
    bool hasGlyph(char32_t code) override { return FT_Get_Char_Index(face_, code) != 0; }

private:
    std::string name_;
    std::shared_ptr<FreeTypeLibrary> library_;
    FT_Face face_ = nullptr;
    bool kerning_ = false;
};

} // namespace

// Sizes that round to the same step share one cached font: 12.3 gives 787 (from 787.2), and the
// face is then really drawn at 787 / 64 = 12.296875 points.
long outlineFaceSizeStep(float size) {
    return std::lround(static_cast<double>(size) * 64.0);
}

// "Font.ttf" in the writing system "zh-Hant": "Font.zh-Hant.ttf", the build's cut of that
// region's face under the game's name.
static std::string regionalName(const std::string& fontFile, const std::string& language) {
    const size_t dot = fontFile.rfind('.');
    if (language.empty() || dot == std::string::npos || dot == 0) return {};
    return fontFile.substr(0, dot) + "." + language + fontFile.substr(dot);
}

std::unique_ptr<OutlineFace> openOutlineFace(const std::string& fontFile, float size) {
    const std::string& language = OutlineFont::getLanguage();
    std::string path;
    long faceIndex = 0;
    if (const std::string regional = regionalName(fontFile, language); !regional.empty())
        path = findFontFile(regional);
    if (path.empty()) path = findFontFile(fontFile);
    if (path.empty()) {
        for (const auto& substitute : kSubstitutes) {
            if (fontFile != substitute.wanted || (*substitute.language && language != substitute.language))
                continue;
            path = findFontFile(substitute.replacement);
            if (path.empty()) continue;
            faceIndex = substitute.faceIndex;
            if (substitute.announce && lookupState().announced.insert(fontFile).second)
                log("font %s is not available; using %s in its place", fontFile.c_str(),
                    substitute.replacement);
            break;
        }
    }
    if (path.empty()) {
        reportMissingAsset("font", fontFile);
        return nullptr;
    }
    auto face = std::make_unique<FreeTypeFace>(fontFile, freeTypeLibrary());
    if (!face->open(path, faceIndex, size)) {
        reportMissingAsset("font", fontFile);
        return nullptr;
    }
    return face;
}

// Only lookups and notes are dropped. The FreeType library and the faces already open stay as they
// are, so fonts still held by labels keep working.
void forgetOutlineFaces() {
    LookupState& state = lookupState();
    state.systemPaths.clear();
    state.announced.clear();
}

} // namespace engine
