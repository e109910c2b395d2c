/*
 * Reads an atlas text into an AtlasData in one pass, or refuses it whole. decodeAtlas checks the
 * size and looks for NUL bytes, cuts the text into lines and tokens, and passes each line that is
 * neither blank nor a # comment to AtlasParser. The parser's flags enforce the order: header, one
 * texture line, then regions, which are checked against the texture's size. The first fault stops
 * the loop; it is logged with its place and the output is reset, so a caller never sees half an
 * atlas.
 */
#include "engine/skeleton/AtlasReader.h"

#include <unordered_set>
#include <vector>

#include "engine/core/Log.h"

namespace engine::skeleton {

namespace {

constexpr size_t kMaxLineBytes = 1024;
constexpr size_t kMaxNameBytes = 255;

// A view into the file's text, valid only while that text lives; the offset is there for error
// messages.
struct Token {
    std::string_view text;
    size_t offset = 0; // byte offset in the file
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::vector<Token> split(std::string_view line, size_t lineOffset) {
    std::vector<Token> tokens;
    size_t i = 0;
    // The cap of 16 bounds the work on a line of many tiny words. The longest valid line has 6
    // tokens, so a capped line still fails its count check.
    while (i < line.size() && tokens.size() < 16) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        if (i > start) tokens.push_back({line.substr(start, i - start), lineOffset + start});
    }
    return tokens;
}

bool validName(std::string_view s) {
    if (s.empty() || s.size() > kMaxNameBytes) return false;
    for (char c : s) {
        // Printable ASCII without the space, so a name written by encodeAtlas reads back as one
        // token.
        if (c < 0x21 || c > 0x7E) return false;
    }
    return true;
}

// A plain decimal integer 0..kMaxAtlasDimension: no sign, no spaces, no overflow.
bool parseNumber(std::string_view s, int& out) {
    // Five digits are enough for 16384 and keep v at 99999 or less, so the int cannot overflow.
    // Leading zeros count towards the length: "000001" is refused.
    if (s.empty() || s.size() > 5) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > kMaxAtlasDimension) return false;
    out = v;
    return true;
}

// One pass over the file's lines; the first fault ends it, with where it was.
class AtlasParser {
public:
    explicit AtlasParser(AtlasData& out) : out_(out) {}

    bool failed() const { return error_ != nullptr; }
    void fail(const char* reason, size_t offset, size_t line) {
        error_ = reason;
        errorOffset_ = offset;
        errorLine_ = line;
    }

    void line(const std::vector<Token>& tokens, size_t lineStart, size_t lineNumber) {
        if (!sawHeader_) {
            // The header is compared by its tokens, so tabs or extra blanks between its two words
            // are accepted.
            if (tokens.size() != 2 ||
                std::string(tokens[0].text) + " " + std::string(tokens[1].text) != kAtlasHeader) {
                fail("missing header", lineStart, lineNumber);
                return;
            }
            sawHeader_ = true;
            return;
        }
        const std::string_view keyword = tokens[0].text;
        if (keyword == "texture")
            textureLine(tokens, lineStart, lineNumber);
        else if (keyword == "region")
            regionLine(tokens, lineStart, lineNumber);
        else
            fail("unknown keyword", tokens[0].offset, lineNumber);
    }

    void finish(size_t textSize, size_t lineNumber) {
        // Runs after a failed pass too; the checks on error_ keep the first fault from being
        // replaced.
        if (!error_ && !sawHeader_) fail("missing header", 0, 0);
        if (!error_ && !sawTexture_) fail("missing texture line", textSize, lineNumber);
    }

    void log(const std::string& nameForLog) const {
        logAt(LogLevel::Error, "atlas %s: %s at line %zu (byte %zu)", nameForLog.c_str(), error_, errorLine_,
              errorOffset_);
    }

private:
    void textureLine(const std::vector<Token>& tokens, size_t lineStart, size_t lineNumber) {
        if (sawTexture_) return fail("second texture line", lineStart, lineNumber);
        if (tokens.size() != 4)
            return fail("texture line needs a name, a width and a height", lineStart, lineNumber);
        if (!validName(tokens[1].text)) return fail("bad texture name", tokens[1].offset, lineNumber);
        // Width and height go straight into out_, even if a later check fails; decodeAtlas clears
        // them then.
        if (!parseNumber(tokens[2].text, out_.width) || out_.width == 0)
            return fail("bad texture width", tokens[2].offset, lineNumber);
        if (!parseNumber(tokens[3].text, out_.height) || out_.height == 0)
            return fail("bad texture height", tokens[3].offset, lineNumber);
        out_.texture = std::string(tokens[1].text);
        sawTexture_ = true;
    }

    void regionLine(const std::vector<Token>& tokens, size_t lineStart, size_t lineNumber) {
        if (!sawTexture_) return fail("region before the texture line", lineStart, lineNumber);
        if (tokens.size() != 6)
            return fail("region line needs a name and x, y, width, height", lineStart, lineNumber);
        if (!validName(tokens[1].text)) return fail("bad region name", tokens[1].offset, lineNumber);
        // The set holds views into the input text, not into region.name, so moving the region into
        // the vector does not disturb it.
        if (!names_.insert(tokens[1].text).second)
            return fail("duplicate region name", tokens[1].offset, lineNumber);
        if (out_.regions.size() >= kMaxAtlasRegions) return fail("too many regions", lineStart, lineNumber);
        AtlasRegionData region;
        region.name = std::string(tokens[1].text);
        int* fields[4] = {&region.x, &region.y, &region.width, &region.height};
        for (int i = 0; i < 4; ++i) {
            if (!parseNumber(tokens[2 + i].text, *fields[i]))
                return fail("bad number", tokens[2 + i].offset, lineNumber);
        }
        if (region.width == 0 || region.height == 0)
            return fail("empty region", tokens[4].offset, lineNumber);
        // Each term is at most 16384, so the sums fit an int. In a texture 1024 wide, x 824 with
        // width 200 ends at 1024 and fits; x 825 does not.
        if (region.x + region.width > out_.width || region.y + region.height > out_.height)
            return fail("region outside the texture", tokens[2].offset, lineNumber);
        out_.regions.push_back(std::move(region));
    }

    AtlasData& out_;
    bool sawHeader_ = false;
    bool sawTexture_ = false;
    std::unordered_set<std::string_view> names_;
    const char* error_ = nullptr;
    size_t errorOffset_ = 0;
    size_t errorLine_ = 0;
};

} // namespace

bool decodeAtlas(std::string_view text, const std::string& nameForLog, AtlasData& out) {
    out = AtlasData();
    AtlasParser parser(out);
    if (text.size() > kMaxAtlasBytes) parser.fail("file too large", 0, 0);
    if (!parser.failed() && text.find('\0') != std::string_view::npos)
        parser.fail("NUL byte", text.find('\0'), 0);

    size_t pos = 0;
    size_t lineNumber = 0;
    while (!parser.failed() && pos < text.size()) {
        ++lineNumber;
        const size_t lineStart = pos;
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        // Steps over the newline; on a last line without one, pos passes the size and the loop
        // ends.
        pos = end + 1;
        std::string_view line = text.substr(lineStart, end - lineStart);
        // Accepts \r\n line ends; the '\r' does not count towards the length limit.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxLineBytes) {
            parser.fail("line too long", lineStart, lineNumber);
            break;
        }
        const std::vector<Token> tokens = split(line, lineStart);
        // Skipped lines still count in lineNumber, and comments may come before the header.
        // split() makes no empty tokens, so text[0] exists.
        if (tokens.empty() || tokens[0].text[0] == '#') continue;
        parser.line(tokens, lineStart, lineNumber);
    }
    parser.finish(text.size(), lineNumber);

    if (parser.failed()) {
        parser.log(nameForLog);
        out = AtlasData();
        return false;
    }
    return true;
}

} // namespace engine::skeleton
