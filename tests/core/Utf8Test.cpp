#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Utf8.h"

using engine::appendUtf8;
using engine::decodeUtf8Char;

namespace {

// Code point and byte count of each character, read one after another as every caller does.
using Reads = std::vector<std::pair<uint32_t, std::size_t>>;

Reads readAll(std::string_view text) {
    Reads out;
    for (std::size_t at = 0; at < text.size();) {
        const engine::Utf8Char c = decodeUtf8Char(text, at);
        out.emplace_back(static_cast<uint32_t>(c.code), c.length);
        at += c.length;
    }
    return out;
}

constexpr uint32_t R = 0xFFFD;

} // namespace

TEST(Utf8, DecodesEachCharacterAndEachMaximalSubpart) {
    struct Case {
        const char* what;
        std::string bytes;
        Reads reads;
    };
    const Case cases[] = {
        // Well-formed, at the edges of each length and around the surrogates.
        {"NUL", std::string("\0", 1), {{0, 1}}},
        {"U+007F", "\x7F", {{0x7F, 1}}},
        {"U+0080", "\xC2\x80", {{0x80, 2}}},
        {"U+00E9", "\xC3\xA9", {{0xE9, 2}}},
        {"U+07FF", "\xDF\xBF", {{0x7FF, 2}}},
        {"U+0800", "\xE0\xA0\x80", {{0x800, 3}}},
        {"U+D7FF, below the surrogates", "\xED\x9F\xBF", {{0xD7FF, 3}}},
        {"U+E000, above the surrogates", "\xEE\x80\x80", {{0xE000, 3}}},
        {"U+FFFD itself", "\xEF\xBF\xBD", {{0xFFFD, 3}}},
        {"U+FFFF", "\xEF\xBF\xBF", {{0xFFFF, 3}}},
        {"U+10000", "\xF0\x90\x80\x80", {{0x10000, 4}}},
        {"U+1F600", "\xF0\x9F\x98\x80", {{0x1F600, 4}}},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", {{0x10FFFF, 4}}},
        {"mixed lengths",
         "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80z",
         {{'a', 1}, {0xE9, 2}, {0x65E5, 3}, {0x1F600, 4}, {'z', 1}}},
        // Past U+10FFFF: F4 cannot go on with 90, and F5..FF start nothing.
        {"U+110000", "\xF4\x90\x80\x80", {{R, 1}, {R, 1}, {R, 1}, {R, 1}}},
        {"lead F5", "\xF5\x80\x80\x80", {{R, 1}, {R, 1}, {R, 1}, {R, 1}}},
        {"lead F7, U+1FFFFF", "\xF7\xBF\xBF\xBF", {{R, 1}, {R, 1}, {R, 1}, {R, 1}}},
        {"lead FF", "\xFF", {{R, 1}}},
        // Overlong forms.
        {"overlong NUL", "\xC0\x80", {{R, 1}, {R, 1}}},
        {"overlong U+007F", "\xC1\xBF", {{R, 1}, {R, 1}}},
        {"overlong U+007F in three bytes", "\xE0\x81\xBF", {{R, 1}, {R, 1}, {R, 1}}},
        {"overlong U+07FF", "\xE0\x9F\xBF", {{R, 1}, {R, 1}, {R, 1}}},
        {"overlong U+FFFF", "\xF0\x8F\xBF\xBF", {{R, 1}, {R, 1}, {R, 1}, {R, 1}}},
        // Surrogates, alone and as a pair written the UTF-16 way.
        {"U+D800", "\xED\xA0\x80", {{R, 1}, {R, 1}, {R, 1}}},
        {"U+DFFF", "\xED\xBF\xBF", {{R, 1}, {R, 1}, {R, 1}}},
        {"surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", {{R, 1}, {R, 1}, {R, 1}, {R, 1}, {R, 1}, {R, 1}}},
        // Continuation bytes with nothing to continue.
        {"stray 80", "\x80", {{R, 1}}},
        {"stray BF between letters", "x\xBFy", {{'x', 1}, {R, 1}, {'y', 1}}},
        {"one continuation too many", "\xC3\xA9\xA9", {{0xE9, 2}, {R, 1}}},
        // Cut off at the end of the text.
        {"two-byte lead alone", "\xC3", {{R, 1}}},
        {"three-byte lead and one", "\xE6\x97", {{R, 2}}},
        {"four-byte lead alone", "\xF0", {{R, 1}}},
        {"four-byte lead and two", "\xF0\x9F\x98", {{R, 3}}},
        {"checked range, then cut", "\xE0\xA0", {{R, 2}}},
        // Cut off by the next character: that character is read whole.
        {"cut before a letter", "\xE6\x97Z", {{R, 2}, {'Z', 1}}},
        {"cut before a lead", "\xE6\xC3\xA9", {{R, 1}, {0xE9, 2}}},
        {"cut four-byte before three-byte", "\xF0\x9F\x98\xE6\x97\xA5", {{R, 3}, {0x65E5, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readAll(c.bytes), c.reads);
    }
}

TEST(Utf8, ReadsNoFurtherThanTheViewItIsGiven) {
    // The bytes after the view would complete the character: they must not be looked at.
    const std::string whole = "\xE6\x97\xA5\xF0\x9F\x98\x80";
    EXPECT_EQ(readAll(std::string_view(whole).substr(0, 2)), (Reads{{R, 2}}));
    EXPECT_EQ(readAll(std::string_view(whole).substr(0, 6)), (Reads{{0x65E5, 3}, {R, 3}}));
}

TEST(Utf8, AppendsEveryCharacterAsTheBytesThatReadBackToIt) {
    struct Case {
        uint32_t code;
        std::string bytes;
    };
    const Case cases[] = {
        {0, std::string("\0", 1)},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        // No characters: written as U+FFFD, so the output stays well-formed.
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
        {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        std::string out = "x";
        appendUtf8(out, c.code);
        EXPECT_EQ(out, "x" + c.bytes) << std::hex << c.code;
    }

    // Every scalar value, in the shortest form, and read back to itself.
    std::string out;
    for (uint32_t code = 0; code <= 0x10FFFF; ++code) {
        if (code == 0xD800) code = 0xE000;
        out.clear();
        appendUtf8(out, code);
        const std::size_t shortest = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        ASSERT_EQ(out.size(), shortest) << std::hex << code;
        const engine::Utf8Char back = decodeUtf8Char(out, 0);
        ASSERT_EQ(static_cast<uint32_t>(back.code), code);
        ASSERT_EQ(back.length, shortest) << std::hex << code;
    }
}
