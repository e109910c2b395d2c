/*
 * Checks how a text with one integer placeholder becomes a label text. A table pairs texts and
 * numbers with the exact result, for formats that are accepted and for those that are refused.
 * Separate tests ask the format check directly and measure the cut at 199 bytes, which has to fall
 * between UTF-8 characters.
 */
#include "app/LocalisedFormat.h"

#include <gtest/gtest.h>

#include "support/CaseText.h"

namespace {

struct FormatCase {
    std::string text;
    int value;
    std::string expected;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << "{" << casetext::quoted(c.text) << " with " << c.value << " -> " << casetext::quoted(c.expected)
         << "}";
}

class LocalisedFormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(LocalisedFormatTable, FormatsOnlyOneCheckedIntegerConversion) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(formatLocalised(c.text, c.value), c.expected) << "text: " << c.text;
}

// The width limit shows in two rows. "%999d" has three width digits and is accepted, but its 999
// columns are cut to 199 spaces, so the 1 itself is lost; "%99999d" is refused. "%%d" is an
// escaped percent and a plain d, so it holds no conversion. An empty text gives the number without
// a space in front.
INSTANTIATE_TEST_SUITE_P(
    Texts, LocalisedFormatTable,
    ::testing::Values(
        // Accepted formats.
        FormatCase{"+%d TILES", 5, "+5 TILES"}, FormatCase{"LEVEL %i COMPLETE", 12, "LEVEL 12 COMPLETE"},
        FormatCase{"%d", -3, "-3"}, FormatCase{"%03d", 7, "007"}, FormatCase{"%-4d|", 7, "7   |"},
        FormatCase{"%+d", 7, "+7"}, FormatCase{"% d", 7, " 7"}, FormatCase{"%5d", -42, "  -42"},
        FormatCase{"%05d", -42, "-0042"}, FormatCase{"%999d", 1, std::string(199, ' ')},
        FormatCase{"100%% %d", 3, "100% 3"}, FormatCase{"%d%%", 50, "50%"},
        FormatCase{"%d", -2147483647 - 1, "-2147483648"},
        // Refused: the text is shown as it stands, then the number.
        FormatCase{"%s", 5, "%s 5"}, FormatCase{"%n", 5, "%n 5"}, FormatCase{"%d %d", 5, "%d %d 5"},
        FormatCase{"%99999d", 5, "%99999d 5"}, FormatCase{"%", 5, "% 5"}, FormatCase{"50%", 5, "50% 5"},
        FormatCase{"%%d", 5, "%%d 5"}, FormatCase{"%ld", 5, "%ld 5"}, FormatCase{"%*d", 5, "%*d 5"},
        FormatCase{"%.2d", 5, "%.2d 5"}, FormatCase{"%x", 5, "%x 5"}, FormatCase{"%1$d", 5, "%1$d 5"},
        FormatCase{"TILES", 5, "TILES 5"}, FormatCase{"", 5, "5"}));

TEST(LocalisedFormat, TheCheckMatchesTheFormatter) {
    EXPECT_TRUE(isCheckedIntegerFormat("%d"));
    // Flags, a zero and a three-digit width still make one conversion, and the doubled percent
    // does not count as a second.
    EXPECT_TRUE(isCheckedIntegerFormat("a %-+ #0123i b %%"));
    EXPECT_FALSE(isCheckedIntegerFormat("%1234d"));
    EXPECT_FALSE(isCheckedIntegerFormat("%i%i"));
    EXPECT_FALSE(isCheckedIntegerFormat("no number"));
    // The conversion is fine, but the lone percent after it refuses the whole text.
    EXPECT_FALSE(isCheckedIntegerFormat("%d%"));
}

TEST(LocalisedFormat, LongTextsAreCutTo199BytesOnACharacterBoundary) {
    std::string ascii(300, 'a');
    // The conversion stands after byte 300, so the cut takes the number too.
    EXPECT_EQ(formatLocalised(ascii + "%d", 1), std::string(199, 'a'));
    EXPECT_EQ(formatLocalised(ascii, 1).size(), 199u);

    // 198 ASCII bytes then a three-byte character: the character does not fit and goes whole.
    std::string text = std::string(198, 'b') + "\xE6\x97\xA5" + "%d";
    EXPECT_EQ(formatLocalised(text, 1), std::string(198, 'b'));
    // Two-byte characters throughout: the cut lands after 99 of them (198 bytes).
    std::string cyrillic;
    for (int i = 0; i < 150; ++i)
        cyrillic += "\xD0\x96";
    std::string cut = formatLocalised(cyrillic + " %d", 1);
    EXPECT_EQ(cut.size(), 198u);
    EXPECT_EQ(cut, cyrillic.substr(0, 198));
    // Exactly 199 bytes stays whole.
    EXPECT_EQ(formatLocalised(std::string(197, 'c') + "%d", 42), std::string(197, 'c') + "42");
}

TEST(LocalisedFormat, CutNeverSplitsAtAnyLength) {
    std::string text;
    for (int i = 0; i < 80; ++i)
        text += "\xF0\x9F\x98\x80"; // four-byte characters
    for (std::size_t max = 0; max < 24; ++max) {
        std::string cut = cutToUtf8Boundary(text, max);
        // Integer division rounds down to whole characters: 7 / 4 * 4 is 4, and limits 0 to 3 give
        // an empty text.
        EXPECT_EQ(cut.size(), max / 4 * 4) << max;
    }
}

} // namespace
