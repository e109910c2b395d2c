// The simulator's dumps carry texts the host gave the game: whatever their bytes, a dump is
// well-formed UTF-8 JSON.

#include <gtest/gtest.h>

#include <string>

#include "Json.h"

namespace {

// Feeds jsonEscape valid, special and broken byte sequences and compares the exact output. Valid
// characters pass through unchanged, while a broken sequence never swallows the character after
// it.
TEST(JsonEscape, KeepsCharactersEscapesSyntaxAndReplacesMalformedUtf8) {
    const std::string R = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string text;
        std::string escaped;
    };
    // The length 9 keeps the final zero byte. A cut-off character gives one replacement, but the
    // overlong, surrogate and out-of-range forms give one for each byte.
    const Case cases[] = {
        {"quotes, backslash and controls", std::string("\"a\\b\"\n\t\x01\0", 9),
         "\\\"a\\\\b\\\"\\n\\t\\u0001\\u0000"},
        {"characters of every length", "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80",
         "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80"},
        {"U+FFFD stays itself", R, R},
        {"cut off before a quote", "\xE6\x97\"", R + "\\\""},
        {"cut off at the end", "a\xF0\x9F\x98", "a" + R},
        {"stray continuation", "\x80z", R + "z"},
        {"overlong slash", "\xC0\xAF", R + R},
        {"surrogate written in UTF-8", "\xED\xA0\x80", R + R + R},
        {"past U+10FFFF", "\xF5\x80\x80\x80", R + R + R + R},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sim::jsonEscape(c.text), c.escaped);
    }
}

} // namespace
