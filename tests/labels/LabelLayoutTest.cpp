// Bitmap-font label layout on the fixture font (advances in LabelFixture.h), checked by hand.

#include "LabelFixture.h"

#include "engine/core/DrawList.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/LabelText.h"
#include "engine/graphics/Texture.h"

using namespace engine;
using labeltest::LabelTest;

namespace {

std::unique_ptr<Label> fixtureLabel(const std::string& text, TextHAlignment h = TextHAlignment::Left,
                                    float maxLineWidth = 0.0f) {
    return Label::createWithBMFont("fixture.fnt", text, h, maxLineWidth);
}

// The letters of each laid-out line, as UTF-32, so wraps read plainly in a table.
std::vector<std::u32string> linesOf(const Label& label) {
    std::vector<std::u32string> lines(static_cast<size_t>(label.getStringNumLines()));
    for (int i = 0; i < label.getStringLength(); ++i) {
        const LabelLetter* letter = label.getLetter(i);
        lines[static_cast<size_t>(letter->line)] += letter->code;
    }
    return lines;
}

} // namespace

using LabelLayoutTest = LabelTest;

TEST_F(LabelLayoutTest, SizeFollowsAdvancesKerningAndLines) {
    struct Case {
        const char* text;
        float width;
        float height;
        int lines;
    };
    const Case cases[] = {
        {"A", 10, 20, 1},
        {"AB", 18, 20, 1},  // kerning A,B = -2
        {"BA", 20, 20, 1},  // no pair that way round
        {"A B", 25, 20, 1}, // the space breaks the kerning pair
        {"AB\nA", 18, 40, 2},
        {"A\n", 10, 40, 2},              // a final newline opens an empty line
        {"\xC3\xA9\xC3\xBC", 18, 20, 1}, // é ü: two letters of two bytes
        {"AAA   ", 30, 20, 1},           // trailing spaces do not widen
        {"", 0, 20, 1},                  // empty: one empty line
        {"日本語", 60, 20, 1},
    };
    for (const auto& c : cases) {
        auto label = fixtureLabel(c.text);
        EXPECT_EQ(label->getContentSize(), Size(c.width, c.height)) << c.text;
        EXPECT_EQ(label->getStringNumLines(), c.lines) << c.text;
    }
    EXPECT_EQ(missingAssetCount(), 0);
}

TEST_F(LabelLayoutTest, WrapsAtSpacesAndSplitsWordsWiderThanTheLine) {
    struct Case {
        const char* text;
        float wrap;
        bool breakAnywhere;
        std::vector<std::u32string> lines;
        float width;
    };
    const Case cases[] = {
        {"AAA BBB", 40, false, {U"AAA ", U"BBB"}, 30},
        {"AAA BBB", 65, false, {U"AAA BBB"}, 65},        // exactly the wrap width still fits
        {"AAA  BBB", 40, false, {U"AAA  ", U"BBB"}, 30}, // both spaces stay on the first line
        {"AAAAA", 25, false, {U"AA", U"AA", U"A"}, 20},  // a word wider than the line
        {"A BBBBB", 30, false, {U"A ", U"BBB", U"BB"}, 30},
        {"AB\nAAA BBB", 40, false, {U"AB\n", U"AAA ", U"BBB"}, 30},
        // Word wrap moves the whole CJK run down; breaking anywhere fills the first line.
        {"A 日本語", 50, false, {U"A ", U"日本", U"語"}, 40},
        {"A 日本語", 50, true, {U"A 日", U"本語"}, 40},
        {"AAA BBB", 40, true, {U"AAA ", U"BBB"}, 30},
        // Unmarked, breaking anywhere splits a word; a text that marks its breaks (U+200B, as the
        // Japanese and Chinese tables do) breaks only there, and a marked word wider than the
        // line still breaks inside. The mark takes no room.
        {"このタイル範囲", 90, true, {U"このタイ", U"ル範囲"}, 80},
        {"この\u200Bタイル\u200B範囲", 90, true, {U"この\u200B", U"タイル\u200B", U"範囲"}, 60},
        {"この\u200B日本語日本語", 90, true, {U"この\u200B", U"日本語日", U"本語"}, 80},
        {"この\u200Bタイル", 0, true, {U"この\u200Bタイル"}, 100},
        {"この\u200Bタイル", 90, false, {U"この\u200B", U"タイル"}, 60},
    };
    for (const auto& c : cases) {
        auto label = fixtureLabel(c.text, TextHAlignment::Left, c.wrap);
        label->setLineBreakWithoutSpace(c.breakAnywhere);
        EXPECT_EQ(linesOf(*label), c.lines) << c.text << " at " << c.wrap;
        EXPECT_EQ(label->getContentSize().width, c.width) << c.text;
        EXPECT_EQ(label->getContentSize().height, 20.0f * static_cast<float>(c.lines.size())) << c.text;
    }
}

TEST_F(LabelLayoutTest, FixedBoxWrapsAndAlignsInside) {
    auto label = fixtureLabel("AAA BBB");
    label->setDimensions(45, 100);
    EXPECT_EQ(label->getContentSize(), Size(45, 100));
    EXPECT_EQ(label->getStringNumLines(), 2);
    // A box width wins over a max line width.
    label->setMaxLineWidth(200);
    EXPECT_EQ(label->getStringNumLines(), 2);
    // A zero box height follows the text.
    label->setHeight(0);
    EXPECT_EQ(label->getContentSize(), Size(45, 40));
    label->setWidth(0);
    EXPECT_EQ(label->getContentSize(), Size(65, 20)) << "the max line width of 200 applies again";
}

TEST_F(LabelLayoutTest, HorizontalAlignmentPlacesEachLine) {
    // "AB" is 18 wide, "A" 10: the second line's A moves by 0, 4 or 8.
    const std::pair<TextHAlignment, float> cases[] = {
        {TextHAlignment::Left, 5}, {TextHAlignment::Center, 9}, {TextHAlignment::Right, 13}};
    for (const auto& [alignment, x] : cases) {
        auto label = fixtureLabel("AB\nA", alignment);
        EXPECT_EQ(label->getContentSize().width, 18.0f);
        EXPECT_EQ(*label->getLetterPosition(3), Vec2(x, 10)) << static_cast<int>(alignment);
        EXPECT_EQ(label->getLetterPosition(0)->x, 5.0f)
            << "the widest line starts at 0 whatever the alignment";
    }
    auto label = fixtureLabel("AB\nA");
    label->setAlignment(TextHAlignment::Right);
    EXPECT_EQ(label->getLetterPosition(3)->x, 13.0f);
}

TEST_F(LabelLayoutTest, VerticalAlignmentInATallBox) {
    const std::pair<TextVAlignment, float> cases[] = {
        {TextVAlignment::Top, 90}, {TextVAlignment::Center, 50}, {TextVAlignment::Bottom, 10}};
    for (const auto& [alignment, y] : cases) {
        auto label = fixtureLabel("A");
        label->setDimensions(100, 100);
        label->setAlignment(TextHAlignment::Center, alignment);
        EXPECT_EQ(*label->getLetterPosition(0), Vec2(50, y)) << static_cast<int>(alignment);
    }
}

TEST_F(LabelLayoutTest, LineHeightSpacesLinesAndResets) {
    auto label = fixtureLabel("A\nB");
    EXPECT_EQ(label->getLineHeight(), 20.0f);
    label->setLineHeight(label->getLineHeight() * 0.85f);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 34.0f);
    label->setLineHeight(30);
    EXPECT_EQ(label->getContentSize(), Size(10, 60));
    EXPECT_EQ(*label->getLetterPosition(2), Vec2(5, 15));
    EXPECT_EQ(label->getLetter(2)->box, Rect(0, 0, 10, 30));
    label->setLineHeight(0);
    EXPECT_EQ(label->getLineHeight(), 20.0f) << "zero gives the font's own back";
    EXPECT_EQ(label->getContentSize().height, 40.0f);
}

// The tutorial covers the digits of "3  TO  5" with pictures; it counts letters, not bytes.
TEST_F(LabelLayoutTest, LetterPositionsCountCodePointsInRussianAndJapanese) {
    struct Case {
        const char* text;
        int three; // letter index of the 3
        size_t byteOfThree;
        float firstLineWidth;
    };
    const Case cases[] = {
        {"ДИАПАЗОН ЦИФР:\n3  TO  5", 15, 27, 8 * 12 + 5 + 4 * 12 + 4},
        {"このタイル範囲：\n3  TO  5", 9, 25, 8 * 20},
    };
    for (const auto& c : cases) {
        auto label = fixtureLabel(c.text);
        const std::string text = c.text;
        ASSERT_EQ(text.find('3'), c.byteOfThree);
        EXPECT_EQ(label->getStringLength(), c.three + 8) << c.text;
        EXPECT_EQ(label->getContentSize(), Size(c.firstLineWidth, 40)) << c.text;
        const LabelLetter* three = label->getLetter(c.three);
        ASSERT_TRUE(three);
        EXPECT_EQ(three->code, U'3');
        EXPECT_EQ(three->line, 1);
        EXPECT_EQ(three->position, Vec2(4, 10)) << c.text; // 3 is 8 wide, second line's middle
        // "3  TO  5": 3, two spaces, T, O, two spaces, 5.
        const LabelLetter* five = label->getLetter(c.three + 7);
        ASSERT_TRUE(five);
        EXPECT_EQ(five->code, U'5');
        EXPECT_EQ(five->position, Vec2(8 + 5 + 5 + 8 + 8 + 5 + 5 + 4, 10)) << c.text;
        // The newline is a letter too: a zero-width cell at the end of the first line.
        const LabelLetter* newline = label->getLetter(c.three - 1);
        EXPECT_EQ(newline->code, U'\n');
        EXPECT_EQ(newline->box.size.width, 0.0f);
        EXPECT_EQ(newline->position, Vec2(c.firstLineWidth, 30));
        EXPECT_EQ(label->getLetter(label->getStringLength()), nullptr);
        EXPECT_FALSE(label->getLetterPosition(-1).has_value());
    }
}

TEST_F(LabelLayoutTest, MalformedUtf8ShowsOneReplacementPerBadSequence) {
    auto label = fixtureLabel("A\xFF"
                              "B\xE3\x81"
                              "C");
    ASSERT_EQ(label->getStringLength(), 5);
    EXPECT_EQ(label->getLetter(1)->code, kReplacementCharacter);
    EXPECT_EQ(label->getLetter(3)->code, kReplacementCharacter);
    EXPECT_EQ(label->getLetter(4)->code, U'C');
    // The font has no U+FFFD, so each shows its '?' (7 wide).
    EXPECT_EQ(label->getContentSize().width, 10 + 7 + 10 + 7 + 10);
    EXPECT_EQ(label->getQuadCount(), 5u);
    EXPECT_EQ(label->getString(), "A\xFF"
                                  "B\xE3\x81"
                                  "C")
        << "the text is kept as given";
}

TEST_F(LabelLayoutTest, DrawAppendsOneQuadPerVisibleGlyphInWorldSpace) {
    auto label = fixtureLabel("A B");
    label->setPosition(100, 100); // anchor (0.5, 0.5), 25 x 20: the box starts at (87.5, 90)
    label->setColor(Color3B(255, 0, 0));
    label->setOpacity(128);
    DrawList list;
    label->visit(list, AffineTransform::identity(), 255, Color3B::white());
    ASSERT_EQ(list.quads().size(), 2u) << "the space draws nothing";
    const Quad& a = list.quads()[0];
    ASSERT_TRUE(a.texture);
    EXPECT_EQ(a.texture->getPixelsWide(), 64);
    EXPECT_EQ(a.color, Color4B(255, 0, 0, 128));
    // 'A': xoffset 1, yoffset 5 below the line top (y 20), 6 x 10.
    EXPECT_FLOAT_EQ(a.corners[0].x, 88.5f);
    EXPECT_FLOAT_EQ(a.corners[0].y, 95.0f);
    EXPECT_FLOAT_EQ(a.corners[3].x, 94.5f);
    EXPECT_FLOAT_EQ(a.corners[3].y, 105.0f);
    // Glyph 1 ('A') sits at (8, 0) on the page; v runs from the top of the page.
    EXPECT_FLOAT_EQ(a.corners[2].u, 8.0f / 64.0f);
    EXPECT_FLOAT_EQ(a.corners[2].v, 0.0f);
    EXPECT_FLOAT_EQ(a.corners[1].u, 14.0f / 64.0f);
    EXPECT_FLOAT_EQ(a.corners[1].v, 10.0f / 64.0f);
    EXPECT_FLOAT_EQ(list.quads()[1].corners[0].x, 87.5f + 15 + 1);
    EXPECT_EQ(list.batchCount(), 1);

    label->setScale(2);
    EXPECT_EQ(label->getBoundingBox(), Rect(75, 80, 50, 40));
}

TEST_F(LabelLayoutTest, SettingTheSameTextOrAnotherTextRelaysOut) {
    auto label = fixtureLabel("0/11"); // the fixture has none of these glyphs
    label->setString("AB");
    EXPECT_EQ(label->getContentSize().width, 18.0f);
    label->setString("AB");
    EXPECT_EQ(label->getContentSize().width, 18.0f);
    label->setString("AAA BBB");
    label->setMaxLineWidth(40);
    EXPECT_EQ(label->getStringNumLines(), 2);
    label->setString("A");
    EXPECT_EQ(label->getStringNumLines(), 1);
    EXPECT_EQ(label->getContentSize(), Size(10, 20));
    EXPECT_EQ(label->getQuadCount(), 1u);
}

TEST_F(LabelLayoutTest, MissingFontGivesAUsableEmptyLabel) {
    auto label = Label::createWithBMFont("nothere.fnt", "AB", TextHAlignment::Center);
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->hasFont());
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    EXPECT_EQ(label->getString(), "AB");
    EXPECT_EQ(label->getStringLength(), 2);
    EXPECT_EQ(label->getQuadCount(), 0u);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    label->setString("ABC");
    label->setMaxLineWidth(5);
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    EXPECT_EQ(missingAssetCount(), 1);
    EXPECT_EQ(countLines({"nothere.fnt"}), 1) << allLines();
}

TEST_F(LabelLayoutTest, MissingGlyphIsLoggedOncePerFontAndShowsTheFallback) {
    auto label = fixtureLabel("AZZ");
    EXPECT_EQ(label->getContentSize().width, 10 + 7 + 7);
    auto other = fixtureLabel("Z");
    EXPECT_EQ(countLines({"fixture.fnt", "U+005A"}), 1) << allLines();
}

TEST_F(LabelLayoutTest, Utf8DecodingTable) {
    struct Case {
        std::string bytes;
        std::u32string codes;
    };
    const char32_t R = kReplacementCharacter;
    const Case cases[] = {
        {"abc", U"abc"},
        {"\xC3\xA9", U"é"},
        {"\xD0\x94", U"Д"},
        {"\xE6\x97\xA5", U"日"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xC0\xAF", {R, R}},               // overlong '/'
        {"\xE0\x80\xAF", {R, R, R}},        // overlong, three bytes
        {"\xED\xA0\x80", {R, R, R}},        // a surrogate
        {"\xF4\x90\x80\x80", {R, R, R, R}}, // above U+10FFFF
        {"\x80", {R}},                      // stray continuation
        {"\xE6\x97", {R}},                  // cut off at the end
        {"\xE6\x97"
         "A",
         {R, U'A'}}, // cut off before an ASCII letter
        {"\xF0\x9F\x98", {R}},
        {std::string("a\0b", 3), {U'a', 0, U'b'}},
    };
    std::u32string out;
    for (const auto& c : cases) {
        decodeUtf8(c.bytes, out);
        EXPECT_EQ(out, c.codes) << c.bytes;
        EXPECT_EQ(utf8Length(c.bytes), c.codes.size()) << c.bytes;
    }
}
