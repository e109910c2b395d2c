// Character references in property-list text become UTF-8; references to no character refuse
// the document like any other malformed entity.

#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/PlistReader.h"

namespace {

// Feeds small property lists to parsePlist and checks both outcomes: the references in the table
// decode to exact UTF-8 bytes, and those in the second test make the parse fail with a message and
// a line number.
TEST(PlistText, CharacterReferencesBecomeUtf8) {
    struct Case {
        const char* text;
        std::string utf8;
    };
    // The pairs sit on the edges where the UTF-8 length changes: 0x7F takes one byte and 0x80 two,
    // 0x7FF two and 0x800 three, 0xFFFF three and 0x1F600 four.
    const Case cases[] = {
        {"a&#65;&#x42;", "aAB"},
        {"&#x7F;&#x80;", "\x7F\xC2\x80"},
        {"&#233;&#x7FF;", "\xC3\xA9\xDF\xBF"},
        {"&#x800;&#xFFFF;", "\xE0\xA0\x80\xEF\xBF\xBF"},
        {"&#x1F600;&#X10FFFF;", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        {"&amp;&#x26;", "&&"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::PlistValue value;
        engine::PlistError error;
        ASSERT_TRUE(
            engine::parsePlist(std::string("<plist><string>") + c.text + "</string></plist>", value, error))
            << error.message;
        EXPECT_EQ(value.text, c.utf8);
    }
}

TEST(PlistText, ReferencesToNoCharacterAreRefused) {
    // 55296 is 0xD800 in decimal, so the surrogate range is tried in both notations; 0x110000 is
    // one past the last code point.
    for (const char* reference : {"&#0;", "&#xD800;", "&#xDFFF;", "&#55296;", "&#x110000;", "&#x;"}) {
        SCOPED_TRACE(reference);
        engine::PlistValue value;
        engine::PlistError error;
        EXPECT_FALSE(engine::parsePlist(std::string("<plist>\n<string>a") + reference + "</string></plist>",
                                        value, error));
        EXPECT_EQ(error.message, "malformed entity");
        EXPECT_EQ(error.line, 2);
    }
}

} // namespace
