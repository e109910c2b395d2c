// Texts crossing to a UTF-16 host: valid text unchanged, malformed text replaced the way labels
// replace it, so the host and the screen show the same characters.

#include <gtest/gtest.h>

#include <string>

#include "engine/host/HostChannel.h"

namespace {

// A truncated but so far valid sequence becomes one U+FFFD: E6 97 before Z gives one, and Z
// survives. Bytes that cannot begin or continue a sequence are replaced singly: A0 may not follow
// ED, so ED A0 80 gives three.
TEST(HostText, Utf8ToUtf16KeepsCharactersAndReplacesEachMaximalSubpart) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    // The NUL case passes its length, since the literal would otherwise end at the NUL.
    const Case cases[] = {
        {"ASCII and NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"two and three bytes", "caf\xC3\xA9 \xE6\x97\xA5", u"caf\u00E9 \u65E5"},
        {"outside the BMP: a surrogate pair", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", u"\U0001F600\U0010FFFF"},
        {"cut off before a letter", "\xE6\x97Z", u"\uFFFDZ"},
        {"cut off at the end", "ok\xF0\x9F\x98", u"ok\uFFFD"},
        {"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"surrogate written in UTF-8", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"stray continuation", "x\x80y", u"x\uFFFDy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(engine::utf8ToUtf16(c.utf8), c.utf16);
    }
}

// U+1F600 is the pair D83D DE00. In the reverse order neither half has its partner, so each
// becomes EF BF BD, which is U+FFFD in UTF-8.
TEST(HostText, Utf16ToUtf8JoinsPairsAndReplacesLoneSurrogates) {
    struct Case {
        const char* what;
        std::u16string utf16;
        std::string utf8;
    };
    const Case cases[] = {
        {"BMP", u"caf\u00E9 \u65E5\uFFFF", "caf\xC3\xA9 \xE6\x97\xA5\xEF\xBF\xBF"},
        {"a pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"lone high, then a letter", std::u16string{0xD83D, u'Z'}, "\xEF\xBF\xBDZ"},
        {"lone high at the end", std::u16string{u'A', 0xDBFF}, "A\xEF\xBF\xBD"},
        {"lone low", std::u16string{0xDC00}, "\xEF\xBF\xBD"},
        {"pair the wrong way round", std::u16string{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(engine::utf16ToUtf8(c.utf16), c.utf8);
    }
}

} // namespace
