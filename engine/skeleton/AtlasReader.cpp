/*
 * Turns atlas text into AtlasData in one pass, line by line, stopping at the first error. Each
 * line is cut into tokens that remember their byte offset, so an error can point at the exact
 * field. The header must come first, then one texture line, then the regions, because each region
 * is checked against the texture's size. All failures go through one recorded reason, which is
 * logged once at the end, and the output is then reset so that no half-read atlas escapes.
 */
#include "engine/skeleton/AtlasReader.h"

#include <unordered_set>
#include <vector>

#include "engine/core/Log.h"

namespace engine::skeleton {

namespace {

// Counted without the line ending, since the newline and a trailing carriage return are removed
// before the check.
constexpr size_t kMaxLineBytes = 1024;
constexpr size_t kMaxNameBytes = 255;

struct Token {
    // A view into the text given to decodeAtlas(), valid only as long as that text.
    std::string_view text;
    size_t offset = 0; // byte offset in the file
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Stops at 16 tokens. The longest legal line has 6, so a crowded line still shows a wrong count
// without costing more work.
std::vector<Token> split(std::string_view line, size_t lineOffset) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size() && tokens.size() < 16) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        // Trailing blanks leave an empty stretch at the end of the line, which must not become a
        // token.
        if (i > start) tokens.push_back({line.substr(start, i - start), lineOffset + start});
    }
    return tokens;
}

bool validName(std::string_view s) {
    if (s.empty() || s.size() > kMaxNameBytes) return false;
    for (char c : s) {
        // Only visible ASCII passes. Where char is signed, bytes from 0x80 up are negative and
        // fail the first test; where it is unsigned, they fail the second.
        if (c < 0x21 || c > 0x7E) return false;
    }
    return true;
}

// A plain decimal integer 0..kMaxAtlasDimension: no sign, no spaces, no overflow.
bool parseNumber(std::string_view s, int& out) {
    // Five digits are enough for the limit of 16384 and hold the sum to 99999, so it cannot
    // overflow an int. Leading zeros count: "00012" is 12, but "000012" is refused.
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

} // namespace

bool decodeAtlas(std::string_view text, const std::string& nameForLog, AtlasData& out) {
    out = AtlasData();
    const char* error = nullptr;
    size_t errorOffset = 0;
    size_t errorLine = 0;
    // Only records the failure. The caller must leave the loop itself, or let the loop condition
    // see the error.
    auto fail = [&](const char* reason, size_t offset, size_t line) {
        error = reason;
        errorOffset = offset;
        errorLine = line;
    };

    if (text.size() > kMaxAtlasBytes) fail("file too large", 0, 0);
    if (!error && text.find('\0') != std::string_view::npos) fail("NUL byte", text.find('\0'), 0);

    bool sawHeader = false;
    bool sawTexture = false;
    // Views into the input rather than copies; the input outlives this set, so they stay valid.
    std::unordered_set<std::string_view> names;
    size_t pos = 0;
    size_t lineNumber = 0;
    while (!error && pos < text.size()) {
        ++lineNumber;
        const size_t lineStart = pos;
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        // For a last line without a newline this goes one past the end of the text, which simply
        // ends the loop.
        pos = end + 1;
        std::string_view line = text.substr(lineStart, end - lineStart);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxLineBytes) {
            fail("line too long", lineStart, lineNumber);
            break;
        }
        const std::vector<Token> tokens = split(line, lineStart);
        // The empty test must come first, as it guards tokens[0]. Blank lines and comments are
        // allowed anywhere, even before the header.
        if (tokens.empty() || tokens[0].text[0] == '#') continue;

        if (!sawHeader) {
            // The tokens are joined again with a single space, so extra blanks around or between
            // the two words are accepted.
            if (tokens.size() != 2 ||
                std::string(tokens[0].text) + " " + std::string(tokens[1].text) != kAtlasHeader) {
                fail("missing header", lineStart, lineNumber);
                break;
            }
            sawHeader = true;
            continue;
        }
        const std::string_view keyword = tokens[0].text;
        if (keyword == "texture") {
            if (sawTexture) {
                fail("second texture line", lineStart, lineNumber);
                break;
            }
            if (tokens.size() != 4) {
                fail("texture line needs a name, a width and a height", lineStart, lineNumber);
                break;
            }
            if (!validName(tokens[1].text)) {
                fail("bad texture name", tokens[1].offset, lineNumber);
                break;
            }
            if (!parseNumber(tokens[2].text, out.width) || out.width == 0) {
                fail("bad texture width", tokens[2].offset, lineNumber);
                break;
            }
            if (!parseNumber(tokens[3].text, out.height) || out.height == 0) {
                fail("bad texture height", tokens[3].offset, lineNumber);
                break;
            }
            out.texture = std::string(tokens[1].text);
            sawTexture = true;
        } else if (keyword == "region") {
            if (!sawTexture) {
                fail("region before the texture line", lineStart, lineNumber);
                break;
            }
            if (tokens.size() != 6) {
                fail("region line needs a name and x, y, width, height", lineStart, lineNumber);
                break;
            }
            if (!validName(tokens[1].text)) {
                fail("bad region name", tokens[1].offset, lineNumber);
                break;
            }
            if (!names.insert(tokens[1].text).second) {
                fail("duplicate region name", tokens[1].offset, lineNumber);
                break;
            }
            if (out.regions.size() >= kMaxAtlasRegions) {
                fail("too many regions", lineStart, lineNumber);
                break;
            }
            AtlasRegionData region;
            region.name = std::string(tokens[1].text);
            int* fields[4] = {&region.x, &region.y, &region.width, &region.height};
            // The four numbers follow the keyword and the name, so field i is token i + 2. The
            // loop ends at the first bad one, keeping its offset for the message.
            for (int i = 0; i < 4 && !error; ++i) {
                if (!parseNumber(tokens[2 + i].text, *fields[i]))
                    fail("bad number", tokens[2 + i].offset, lineNumber);
            }
            if (error) break;
            if (region.width == 0 || region.height == 0) {
                fail("empty region", tokens[4].offset, lineNumber);
                break;
            }
            // Each number is at most 16384, so the sums cannot overflow. Touching the edge is
            // allowed: x 824 with width 200 fits a texture 1024 wide.
            if (region.x + region.width > out.width || region.y + region.height > out.height) {
                fail("region outside the texture", tokens[2].offset, lineNumber);
                break;
            }
            out.regions.push_back(std::move(region));
        } else {
            fail("unknown keyword", tokens[0].offset, lineNumber);
        }
    }
    if (!error && !sawHeader) fail("missing header", 0, 0);
    if (!error && !sawTexture) fail("missing texture line", text.size(), lineNumber);

    if (error) {
        logAt(LogLevel::Error, "atlas %s: %s at line %zu (byte %zu)", nameForLog.c_str(), error, errorLine,
              errorOffset);
        out = AtlasData();
        return false;
    }
    return true;
}

} // namespace engine::skeleton
