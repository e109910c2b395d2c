#include "app/LocalisedFormat.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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

// The plural category of each count by each language's rule (CLDR's, for whole numbers).
TEST(PluralRules, CategoryOfEachCountByLanguage) {
    const long long counts[] = {0, 1, 2, 5, 11, 21, 22, 25, 101, 111, 1000000};
    struct Row {
        const char* language;
        const char* categories; // one letter a count: o(ne) f(ew) m(any) x (other)
    };
    const Row rows[] = {
        {"en", "xoxxxxxxxxx"},
        {"de", "xoxxxxxxxxx"},
        {"es", "xoxxxxxxxxx"},
        {"it", "xoxxxxxxxxx"},
        {"pt-PT", "xoxxxxxxxxx"},
        {"pt", "ooxxxxxxxxx"},
        {"pt-BR", "ooxxxxxxxxx"},
        {"fr", "ooxxxxxxxxx"},
        {"FR_ca", "ooxxxxxxxxx"},
        {"ru", "mofmmofmomm"},
        {"ru-RU", "mofmmofmomm"},
        {"ja", "xxxxxxxxxxx"},
        {"ko", "xxxxxxxxxxx"},
        {"zh-CN", "xxxxxxxxxxx"},
        {"zh-rTW", "xxxxxxxxxxx"},
        // No rule of its own, or no language at all: English's.
        {"nl", "xoxxxxxxxxx"},
        {"", "xoxxxxxxxxx"},
    };
    auto letter = [](PluralCategory c) {
        return c == PluralCategory::One    ? 'o'
               : c == PluralCategory::Few  ? 'f'
               : c == PluralCategory::Many ? 'm'
                                           : 'x';
    };
    for (const Row& row : rows) {
        std::string got;
        for (long long n : counts)
            got += letter(pluralCategoryFor(row.language, n));
        EXPECT_EQ(got, row.categories) << row.language;
        // The sign does not count.
        for (long long n : counts)
            EXPECT_EQ(pluralCategoryFor(row.language, -n), pluralCategoryFor(row.language, n))
                << row.language;
    }
    // Russian's tens: 12..14 many, 112 many, 102 few, 1001 one.
    EXPECT_EQ(pluralCategoryFor("ru", 12), PluralCategory::Many);
    EXPECT_EQ(pluralCategoryFor("ru", 14), PluralCategory::Many);
    EXPECT_EQ(pluralCategoryFor("ru", 112), PluralCategory::Many);
    EXPECT_EQ(pluralCategoryFor("ru", 102), PluralCategory::Few);
    EXPECT_EQ(pluralCategoryFor("ru", 1001), PluralCategory::One);
    EXPECT_EQ(pluralCategoryFor("ru", -2147483648LL), PluralCategory::Many);
}

// Which text a count shows: its form when the host has an accepted one, else the plain key's;
// the "other" category never asks for a form, so a host sees the same requests as before.
TEST(PluralRules, TheFormIsCheckedAndFallsBackToThePlainKey) {
    struct Case {
        std::map<std::string, std::string> host;
        const char* language;
        int count;
        const char* shown;
        std::vector<std::string> asked;
    };
    const std::map<std::string, std::string> forms = {{"DAYS", "%d DAYS"}, {"DAYS#one", "%d DAY"}};
    const Case cases[] = {
        {forms, "en", 1, "1 DAY", {"DAYS#one"}},
        {forms, "en", 5, "5 DAYS", {"DAYS"}},
        {forms, "ja", 1, "1 DAYS", {"DAYS"}},
        // The phone's host has no forms: the plain key speaks for every count.
        {{{"DAYS", "%d DAYS"}}, "en", 1, "1 DAYS", {"DAYS#one", "DAYS"}},
        // A form is a host format like any other: exactly one integer conversion, or it is refused.
        {{{"DAYS", "%d DAYS"}, {"DAYS#one", "%s DAY"}}, "en", 1, "1 DAYS", {"DAYS#one", "DAYS"}},
        {{{"DAYS", "%d DAYS"}, {"DAYS#one", "%d DAY %d"}}, "en", 1, "1 DAYS", {"DAYS#one", "DAYS"}},
        {{{"DAYS", "%d DAYS"}, {"DAYS#one", "ONE DAY"}}, "en", 1, "1 DAYS", {"DAYS#one", "DAYS"}},
        {{{"DAYS", "%d DAYS"}, {"DAYS#few", "%d DNYA"}}, "ru", 3, "3 DNYA", {"DAYS#few"}},
        // And the plain key goes through the same check and fallback.
        {{{"DAYS", "%n DAYS"}}, "ru", 5, "%n DAYS 5", {"DAYS#many", "DAYS"}},
        {{}, "fr", 0, "0", {"DAYS#one", "DAYS"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> asked;
        auto lookup = [&](const std::string& key) {
            asked.push_back(key);
            auto it = c.host.find(key);
            return it == c.host.end() ? std::string() : it->second;
        };
        EXPECT_EQ(formatLocalisedCount("DAYS", c.count, c.language, lookup), c.shown)
            << c.language << " " << c.count;
        EXPECT_EQ(asked, c.asked) << c.language << " " << c.count;
    }
    EXPECT_EQ(pluralFormKey("DAYS", PluralCategory::Other), "DAYS");
    EXPECT_EQ(pluralFormKey("DAYS", PluralCategory::Many), "DAYS#many");
}
