/*
 * Turns .fnt text into shared BMFont objects and answers glyph and kerning lookups on them.
 * BMFont::load goes first to the process-wide font cache and the set of refused names; only on a
 * miss does it read the file and hand the text to BMFontParser, which fills the font's private
 * fields line by line. The parser returns either a complete font or null. The load then attaches
 * page textures before the font enters the cache, and from there on it is handed out as const. The
 * lookups at the end read what parsing stored and change nothing but the record of code points
 * already reported.
 */
#include "engine/graphics/BMFont.h"

#include <charconv>
#include <filesystem>
#include <limits>
#include <optional>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureCache.h"

namespace engine {

namespace {

// Limits well above any real font; they keep a hostile file from asking for absurd memory.
constexpr size_t kMaxFileBytes = 8u << 20;
// The page list is sized from the number on the common line before a single page line is read, so
// this bounds that allocation.
constexpr int kMaxPages = 16;
constexpr int kMaxPageSide = 8192;
// Bounds only the declared counts; the number of char and kerning lines is held down by the file
// size.
constexpr long kMaxCount = 1 << 20;
constexpr long kMaxCodePoint = 0x10FFFF;

// Packs the ordered pair into one key, first in the upper 32 bits. 'A' then 'V' gives
// 0x0000004100000056, and 'V' then 'A' a different key, so each direction has its own kerning.
uint64_t kerningKey(char32_t first, char32_t second) {
    return (static_cast<uint64_t>(first) << 32) | static_cast<uint64_t>(second);
}

bool isSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

// Plain ASCII ranges, so the result does not depend on the locale and bytes of 0x80 and up never
// match.
bool isKeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A page file must stay inside the font's folder: no parent steps, no absolute or drive paths.
bool isSafePageFile(std::string_view file) {
    // An empty name must be refused because an empty slot in pageFiles_ means "no page line yet".
    // Two dots are refused anywhere, so "a..b.png" fails as well as "../b.png".
    if (file.empty() || file.front() == '/' || file.find("..") != std::string_view::npos) return false;
    // The cast matters where char is signed: without it the bytes of a UTF-8 name would be
    // negative and count as control characters.
    for (char c : file)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':') return false;
    return true;
}

// One key=value of the current line. Both are views into the font text, so they hold only while
// that text lives.
struct Pair {
    std::string_view key;
    std::string_view value;
};

} // namespace

// Reads the text format line by line. Every failure names the line; nothing is kept on failure.
class BMFontParser {
public:
    // Keeps a reference and a view, no copies: the name and the text must outlive the parser.
    BMFontParser(const std::string& name, std::string_view text) : name_(name), text_(text) {}

    // Feeds each line to parseLine and stops at the first refusal. A final '\n' adds no extra
    // line, and an empty text runs no loop at all and is refused in finish for want of a common
    // line.
    std::shared_ptr<BMFont> run() {
        if (text_.size() > kMaxFileBytes) return fail(0, "file too large");
        if (text_.size() >= 3 && text_.substr(0, 3) == "BMF")
            return fail(1, "binary font files are not supported");
        font_ = std::make_shared<BMFont>();
        font_->name_ = name_;
        size_t start = 0;
        int lineNumber = 0;
        while (start < text_.size()) {
            size_t end = text_.find('\n', start);
            if (end == std::string_view::npos) end = text_.size();
            std::string_view line = text_.substr(start, end - start);
            // Files with CRLF ends leave a '\r' here, which would otherwise stick to the last
            // value and spoil its number.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++lineNumber;
            if (!parseLine(line, lineNumber)) return nullptr;
            // Without a final '\n' this is one past the size, which still ends the loop; substr is
            // not reached with it.
            start = end + 1;
        }
        return finish(lineNumber);
    }

private:
    // Drops the half-filled font and returns null, so a caller can log and leave in one statement.
    // failLine does the same for the steps that return bool.
    std::shared_ptr<BMFont> fail(int line, const char* why) {
        logAt(LogLevel::Error, "bitmap font %s: line %d: %s; font refused", name_.c_str(), line, why);
        font_.reset();
        return nullptr;
    }
    bool failLine(int line, const char* why) {
        fail(line, why);
        return false;
    }

    // Splits "tag key=value key="quoted value" ..." into pairs_.
    bool tokenise(std::string_view line, int lineNumber, std::string_view& tag) {
        // The pairs of the previous line go, and with them each pointer find() gave out.
        pairs_.clear();
        size_t i = 0;
        auto skipBlanks = [&] {
            while (i < line.size() && isSpaceOrTab(line[i]))
                ++i;
        };
        skipBlanks();
        size_t tagStart = i;
        while (i < line.size() && isKeyChar(line[i]))
            ++i;
        tag = line.substr(tagStart, i - tagStart);
        if (tag.empty()) return failLine(lineNumber, "line does not start with a tag");
        if (i < line.size() && !isSpaceOrTab(line[i]))
            return failLine(lineNumber, "bad character after the tag");
        while (true) {
            skipBlanks();
            if (i >= line.size()) return true;
            size_t keyStart = i;
            while (i < line.size() && isKeyChar(line[i]))
                ++i;
            std::string_view key = line.substr(keyStart, i - keyStart);
            if (key.empty() || i >= line.size() || line[i] != '=')
                return failLine(lineNumber, "expected key=value");
            ++i;
            std::string_view value;
            // Quotes allow blanks and an empty value: face="" is accepted, while face= with
            // nothing after it is refused below. There is no escape, so the next quote always
            // closes the value.
            if (i < line.size() && line[i] == '"') {
                size_t close = line.find('"', i + 1);
                if (close == std::string_view::npos) return failLine(lineNumber, "unterminated quoted value");
                value = line.substr(i + 1, close - i - 1);
                i = close + 1;
                // Without this check a="x"b=1 would pass as two pairs.
                if (i < line.size() && !isSpaceOrTab(line[i]))
                    return failLine(lineNumber, "bad character after a quoted value");
            } else {
                size_t valueStart = i;
                // Runs to the next blank, so a list such as padding=1,1,1,1 stays one value.
                while (i < line.size() && !isSpaceOrTab(line[i]))
                    ++i;
                value = line.substr(valueStart, i - valueStart);
                if (value.empty()) return failLine(lineNumber, "empty value");
            }
            pairs_.push_back({key, value});
        }
    }

    // Returns the first match, so a repeated key keeps its first value. Null tells a missing key
    // from an empty value.
    const std::string_view* find(std::string_view key) const {
        for (const auto& p : pairs_)
            if (p.key == key) return &p.value;
        return nullptr;
    }

    // A whole-token decimal integer within [lo, hi].
    std::optional<long> integer(std::string_view key, long lo, long hi) const {
        const std::string_view* v = find(key);
        if (!v) return std::nullopt;
        long out = 0;
        auto [ptr, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
        // from_chars stops at the first character that is no digit, so "12px" reads 12 but leaves
        // ptr short of the end and is refused. An empty value or one too big for long sets ec; a
        // leading '+' or blank is not accepted either.
        if (ec != std::errc() || ptr != v->data() + v->size() || out < lo || out > hi) return std::nullopt;
        return out;
    }

    // Writes out only on success. On failure the line is logged and the font already dropped, so
    // callers must return at once without touching font_.
    bool require(std::string_view key, long lo, long hi, int lineNumber, long& out) {
        auto v = integer(key, lo, hi);
        if (!v) {
            missingKey_ = std::string("missing or bad value for ") + std::string(key);
            return failLine(lineNumber, missingKey_.c_str());
        }
        out = *v;
        return true;
    }

    bool parseLine(std::string_view line, int lineNumber) {
        size_t first = 0;
        while (first < line.size() && isSpaceOrTab(line[first]))
            ++first;
        // Must come before tokenise, which refuses a line without a tag.
        if (first == line.size()) return true; // blank line
        std::string_view tag;
        if (!tokenise(line, lineNumber, tag)) return false;
        // The content is ignored, but the line has been tokenised by now, so a malformed info line
        // still refuses the font.
        if (tag == "info") return true;
        if (tag == "common") return parseCommon(lineNumber);
        if (tag != "page" && tag != "chars" && tag != "char" && tag != "kernings" && tag != "kerning")
            return failLine(lineNumber, "unknown tag");
        // parsePage needs the page list and parseChar divides by the page size, and both are set
        // only by parseCommon.
        if (!haveCommon_) return failLine(lineNumber, "tag before the common line");
        if (tag == "page") return parsePage(lineNumber);
        if (tag == "chars") return parseCount(lineNumber, expectedChars_);
        if (tag == "char") return parseChar(lineNumber);
        if (tag == "kernings") return parseCount(lineNumber, expectedKernings_);
        return parseKerning(lineNumber);
    }

    bool parseCommon(int lineNumber) {
        // A second one would reset the page list and change the page size after texture
        // coordinates were worked out from the first.
        if (haveCommon_) return failLine(lineNumber, "second common line");
        long lineHeight = 0, base = 0, scaleW = 0, scaleH = 0, pages = 0;
        if (!require("lineHeight", 1, 4096, lineNumber, lineHeight) ||
            !require("base", 0, 4096, lineNumber, base) ||
            !require("scaleW", 1, kMaxPageSide, lineNumber, scaleW) ||
            !require("scaleH", 1, kMaxPageSide, lineNumber, scaleH) ||
            !require("pages", 1, kMaxPages, lineNumber, pages))
            return false;
        font_->lineHeight_ = static_cast<float>(lineHeight);
        font_->base_ = static_cast<float>(base);
        font_->scaleW_ = static_cast<int>(scaleW);
        font_->scaleH_ = static_cast<int>(scaleH);
        // One empty slot per page. parsePage fills them, and finish refuses the font if one is
        // still empty.
        font_->pageFiles_.assign(static_cast<size_t>(pages), std::string());
        haveCommon_ = true;
        return true;
    }

    bool parsePage(int lineNumber) {
        long id = 0;
        // With pages=2 the ids 0 and 1 pass.
        if (!require("id", 0, static_cast<long>(font_->pageFiles_.size()) - 1, lineNumber, id)) return false;
        const std::string_view* file = find("file");
        if (!file) return failLine(lineNumber, "page without a file");
        if (!isSafePageFile(*file)) return failLine(lineNumber, "page file name leaves the font's folder");
        std::string& slot = font_->pageFiles_[static_cast<size_t>(id)];
        if (!slot.empty()) return failLine(lineNumber, "page id given twice");
        slot = std::string(*file);
        return true;
    }

    bool parseCount(int lineNumber, long& expected) {
        // The expected counts start at -1 for "not declared", so even a declared count of 0 is
        // noticed when a second one comes.
        if (expected >= 0) return failLine(lineNumber, "count given twice");
        return require("count", 0, kMaxCount, lineNumber, expected);
    }

    bool parseChar(int lineNumber) {
        // Left unset because the chain below stops at the first failure: past it, each of them has
        // been written.
        long id, x, y, w, h, xo, yo, xa, page;
        if (!require("id", 0, kMaxCodePoint, lineNumber, id) || !require("x", 0, 65535, lineNumber, x) ||
            !require("y", 0, 65535, lineNumber, y) || !require("width", 0, 65535, lineNumber, w) ||
            !require("height", 0, 65535, lineNumber, h) ||
            !require("xoffset", -32768, 32767, lineNumber, xo) ||
            !require("yoffset", -32768, 32767, lineNumber, yo) ||
            !require("xadvance", -32768, 32767, lineNumber, xa) || !require("page", 0, 255, lineNumber, page))
            return false;
        // Optional: a missing chnl passes, one that is present must be 0 to 15. The value itself
        // is not stored.
        if (find("chnl") && !integer("chnl", 0, 15)) return failLine(lineNumber, "bad value for chnl");
        // Counted before the glyph can be dropped, so a dropped glyph still matches the declared
        // count and does not refuse the font.
        ++charLines_;
        const long pageW = font_->scaleW_, pageH = font_->scaleH_;
        // Touching the edge is allowed: on a page 256 wide, x=240 with width 16 fits and width 17
        // does not. The limits above keep each sum at 131070 or less, so it cannot overflow a
        // long.
        if (page >= static_cast<long>(font_->pageFiles_.size()) || x + w > pageW || y + h > pageH) {
            logAt(LogLevel::Warning, "bitmap font %s: line %d: glyph %ld lies outside its page; dropped",
                  name_.c_str(), lineNumber, id);
            return true;
        }
        auto code = static_cast<char32_t>(id);
        if (font_->glyphs_.count(code)) return failLine(lineNumber, "glyph given twice");
        BMFont::Glyph g;
        g.page = static_cast<int>(page);
        g.glyph.advance = static_cast<float>(xa);
        g.glyph.offsetX = static_cast<float>(xo);
        g.glyph.offsetY = static_cast<float>(yo);
        g.glyph.width = static_cast<float>(w);
        g.glyph.height = static_cast<float>(h);
        // Pixels become fractions of the declared page size: x=64 and width 32 on a page 256 wide
        // give u0 0.25 and u1 0.375. y counts from the top of the image, so v0 is the glyph's
        // upper edge.
        g.glyph.u0 = static_cast<float>(x) / static_cast<float>(pageW);
        g.glyph.v0 = static_cast<float>(y) / static_cast<float>(pageH);
        g.glyph.u1 = static_cast<float>(x + w) / static_cast<float>(pageW);
        g.glyph.v1 = static_cast<float>(y + h) / static_cast<float>(pageH);
        font_->glyphs_.emplace(code, g);
        return true;
    }

    bool parseKerning(int lineNumber) {
        long first, second, amount;
        if (!require("first", 0, kMaxCodePoint, lineNumber, first) ||
            !require("second", 0, kMaxCodePoint, lineNumber, second) ||
            !require("amount", -32768, 32767, lineNumber, amount))
            return false;
        ++kerningLines_;
        // A repeated pair overwrites the earlier amount, unlike a repeated glyph, which refuses
        // the font. Both lines count towards the declared number.
        font_->kernings_[kerningKey(static_cast<char32_t>(first), static_cast<char32_t>(second))] =
            static_cast<float>(amount);
        return true;
    }

    // Checks what can be known only after the last line, then gives the font away. The parser
    // holds no font afterwards and cannot be run twice on the same object, since its counters are
    // not reset.
    std::shared_ptr<BMFont> finish(int lastLine) {
        if (!haveCommon_) return fail(lastLine, "no common line");
        for (const auto& file : font_->pageFiles_)
            if (file.empty()) return fail(lastLine, "a page has no page line");
        // A declared count that does not match means the file was cut off.
        if (expectedChars_ >= 0 && expectedChars_ != charLines_)
            return fail(lastLine, "fewer or more chars than counted");
        if (expectedKernings_ >= 0 && expectedKernings_ != kerningLines_)
            return fail(lastLine, "fewer or more kernings than counted");
        // A member is not moved implicitly on return; without the move the pointer would be
        // copied.
        return std::move(font_);
    }

    const std::string& name_;
    std::string_view text_;
    std::shared_ptr<BMFont> font_;
    // Filled anew by tokenise for each line; the vector is kept to reuse its memory.
    std::vector<Pair> pairs_;
    std::string missingKey_;
    bool haveCommon_ = false;
    long expectedChars_ = -1;
    long expectedKernings_ = -1;
    long charLines_ = 0;
    long kerningLines_ = 0;
};

namespace {

// Built on first use, so it does not depend on the order in which static objects start. The key is
// the name exactly as the caller wrote it.
std::unordered_map<std::string, std::shared_ptr<const BMFont>>& fontCache() {
    static std::unordered_map<std::string, std::shared_ptr<const BMFont>> cache;
    return cache;
}

// Fonts that failed to parse: the reason was logged once; later lookups only count as missing.
std::unordered_set<std::string>& refusedFonts() {
    static std::unordered_set<std::string> refused;
    return refused;
}

// The name to load a page under: its bare file name when the search folders lead to this very
// file (so a page the game preloaded by name is shared), else the absolute path beside the .fnt.
std::string pageTextureName(const std::string& folder, const std::string& file) {
    namespace fs = std::filesystem;
    // The overloads taking an error code report trouble through it instead of throwing.
    std::error_code ec;
    const fs::path beside = fs::absolute(fs::path(folder + file), ec);
    if (ec) return folder + file;
    const std::string found = FileUtils::get().fullPathForFilename(file);
    // Compares the files themselves, not the spelling of their paths. If the comparison fails it
    // returns false, and the absolute path is used.
    if (!found.empty() && fs::equivalent(fs::path(found), beside, ec)) return file;
    return beside.string();
}

} // namespace

std::shared_ptr<BMFont> BMFont::parse(const std::string& name, std::string_view text) {
    return BMFontParser(name, text).run();
}

std::shared_ptr<const BMFont> BMFont::load(const std::string& fntFile) {
    auto& cache = fontCache();
    if (auto it = cache.find(fntFile); it != cache.end()) return it->second;
    // Skips reading and parsing the same bad file again, and with it a second log line from the
    // parser.
    if (refusedFonts().count(fntFile)) {
        reportMissingAsset("font", fntFile);
        return nullptr;
    }
    FileUtils& files = FileUtils::get();
    std::string path = files.fullPathForFilename(fntFile);
    std::optional<std::string> text = path.empty() ? std::nullopt : files.getContents(fntFile);
    // A missing file is not put among the refused fonts, so a later call searches for it again.
    if (!text) {
        reportMissingAsset("font", fntFile);
        return nullptr;
    }
    std::shared_ptr<BMFont> font = parse(fntFile, *text);
    if (!font) {
        refusedFonts().insert(fntFile);
        reportMissingAsset("font", fntFile);
        return nullptr;
    }
    // "/data/fonts/a.fnt" gives "/data/fonts/"; a path without a slash gives an empty folder,
    // leaving the page file name as it is.
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    for (int id = 0; id < font->getPageCount(); ++id) {
        const std::string& file = font->getPageFile(id);
        // The cache reports a missing page; the font still measures text, those glyphs just
        // do not draw.
        std::shared_ptr<Texture> page = TextureCache::get().addImageShared(pageTextureName(folder, file));
        if (!page) continue;
        // Only a warning, because texture coordinates are fractions: an image at twice the
        // declared size still shows the right parts.
        if (page->getPixelsWide() != font->getPageWidth() || page->getPixelsHigh() != font->getPageHeight())
            logAt(LogLevel::Warning, "bitmap font %s: page %s is %dx%d, the font says %dx%d", fntFile.c_str(),
                  file.c_str(), page->getPixelsWide(), page->getPixelsHigh(), font->getPageWidth(),
                  font->getPageHeight());
        // Glyphs get a bare pointer; the shared pointer stored on the next line keeps that texture
        // alive as long as the font.
        font->attachPage(id, page.get());
        font->pages_.push_back(std::move(page));
    }
    cache.emplace(fntFile, font);
    return font;
}

// Refused names are forgotten too, so a file that was bad before is read and parsed again.
void BMFont::clearCache() {
    fontCache().clear();
    refusedFonts().clear();
}

// Walks the whole glyph map for each page, which is bearable because it runs while loading and not
// while drawing.
void BMFont::attachPage(int id, const Texture* texture) {
    for (auto& entry : glyphs_)
        if (entry.second.page == id) entry.second.glyph.texture = texture;
}

// The pointer stays valid as long as the font: glyphs are added only during parsing, and a map
// entry does not move.
const LabelGlyph* BMFont::findGlyph(char32_t code) const {
    auto it = glyphs_.find(code);
    return it == glyphs_.end() ? nullptr : &it->second.glyph;
}

const LabelGlyph* BMFont::glyphOrFallback(char32_t code) const {
    if (const LabelGlyph* g = findGlyph(code)) return g;
    // insert reports true only the first time, which limits the log to one line per code point.
    if (reportedMissing_.insert(code).second)
        logAt(LogLevel::Warning, "bitmap font %s has no glyph for U+%04X", name_.c_str(),
              static_cast<unsigned>(code));
    // Goes through findGlyph, not back into this method, so a font without U+FFFD or '?' neither
    // recurses nor logs the fallback as missing.
    if (const LabelGlyph* g = findGlyph(0xFFFD)) return g;
    return findGlyph(U'?');
}

float BMFont::getKerning(char32_t first, char32_t second) const {
    // Spares fonts without kerning a hash lookup per letter pair.
    if (kernings_.empty()) return 0.0f;
    auto it = kernings_.find(kerningKey(first, second));
    return it == kernings_.end() ? 0.0f : it->second;
}

} // namespace engine
