// Outline-font labels on the system fonts the localised languages use (Debian font packages).

#include "LabelFixture.h"

#include <cmath>

#include "engine/core/DrawList.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Texture.h"

using namespace engine;
using labeltest::firstExisting;
using labeltest::LabelTest;

namespace {

constexpr float kSize = 40.0f;

std::string dejaVuBold() {
    return firstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
}

// The fonts the game names, found by name the way the game asks for them.
bool systemHas(const char* file) {
    return !firstExisting({file}).empty();
}

} // namespace

using OutlineLabelTest = LabelTest;

TEST_F(OutlineLabelTest, MeasuresLinesAndWrapsInAFixedBox) {
    if (dejaVuBold().empty()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    auto one = Label::createWithTTF("DejaVuSans-Bold.ttf", "HELLO WORLD", kSize);
    ASSERT_TRUE(one->hasFont());
    ASSERT_TRUE(one->isOutlineFont());
    const float lineHeight = one->getLineHeight();
    EXPECT_GT(lineHeight, kSize);
    EXPECT_LT(lineHeight, kSize * 1.5f);
    EXPECT_EQ(one->getStringNumLines(), 1);
    EXPECT_EQ(one->getContentSize().height, lineHeight);

    auto hello = Label::createWithTTF("DejaVuSans-Bold.ttf", "HELLO", kSize);
    auto world = Label::createWithTTF("DejaVuSans-Bold.ttf", "WORLD", kSize);
    const float helloWidth = hello->getContentSize().width;
    EXPECT_GT(helloWidth, 0.0f);
    EXPECT_GT(one->getContentSize().width, helloWidth + world->getContentSize().width);

    // A box just wider than either word puts WORLD on a second line; the box sets the width.
    const float box = std::max(helloWidth, world->getContentSize().width) + 1;
    auto boxed = Label::createWithTTF("DejaVuSans-Bold.ttf", "HELLO WORLD", kSize, Size(box, 0),
                                      TextHAlignment::Center);
    EXPECT_EQ(boxed->getStringNumLines(), 2);
    EXPECT_EQ(boxed->getContentSize(), Size(box, 2 * lineHeight));
    EXPECT_EQ(boxed->getLetter(6)->line, 1);
    EXPECT_NEAR(boxed->getLetter(0)->box.getMinX(), (box - helloWidth) / 2, 0.01f) << "HELLO centred";
    EXPECT_EQ(missingAssetCount(), 0);
}

TEST_F(OutlineLabelTest, GlyphsAreRasterisedIntoASharedPage) {
    if (dejaVuBold().empty()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    auto first = Label::createWithTTF("DejaVuSans-Bold.ttf", "AB", kSize);
    auto second = Label::createWithTTF("DejaVuSans-Bold.ttf", "BA", kSize);
    DrawList list;
    first->draw(list, AffineTransform::identity(), Color4B(255, 255, 255, 255));
    second->draw(list, AffineTransform::identity(), Color4B(255, 255, 255, 255));
    ASSERT_EQ(list.quads().size(), 4u);
    EXPECT_EQ(list.batchCount(), 1) << "one font and size share one page";
    // The glyph's texels carry coverage in alpha over white.
    const Quad& quad = list.quads()[0];
    const Texture& page = *quad.texture;
    const int x0 =
        static_cast<int>(std::lround(quad.corners[2].u * static_cast<float>(page.getPixelsWide())));
    const int y0 =
        static_cast<int>(std::lround(quad.corners[2].v * static_cast<float>(page.getPixelsHigh())));
    const int x1 =
        static_cast<int>(std::lround(quad.corners[1].u * static_cast<float>(page.getPixelsWide())));
    const int y1 =
        static_cast<int>(std::lround(quad.corners[1].v * static_cast<float>(page.getPixelsHigh())));
    ASSERT_GT(x1, x0);
    ASSERT_GT(y1, y0);
    int opaque = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(page.getPixelsWide()) +
                               static_cast<size_t>(x)) *
                              4;
            EXPECT_EQ(page.getPixels()[at], 255);
            opaque += page.getPixels()[at + 3] == 255 ? 1 : 0;
        }
    EXPECT_GT(opaque, (x1 - x0) * (y1 - y0) / 8) << "a bold A covers a good part of its box";
    // The quad is as large as the bitmap, in points.
    EXPECT_FLOAT_EQ(quad.corners[1].x - quad.corners[0].x, static_cast<float>(x1 - x0));
}

// The tutorial's range line: the digit 3 is found by letter index in every language's text.
TEST_F(OutlineLabelTest, LetterIndexFindsTheDigitInJapaneseKoreanChineseAndRussian) {
    struct Case {
        const char* font;
        const char* systemFile;
        const char* text;
        int three;
        bool breakAnywhere;
    };
    const Case cases[] = {
        {"MTLmr3m.ttf", "/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf",
         "このタイル範囲：\n3  TO  5", 9, true},
        {"UnDotumBold.ttf", "/usr/share/fonts/truetype/unfonts-core/UnDotumBold.ttf", "범위\n3  TO  5", 3,
         false},
        {"DroidSansFallback.ttf", "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
         "这些砖块的数字范围是\n3  TO  5", 11, true},
        {"Neris-Black.otf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
         "ДИАПАЗОН ЦИФР:\n3  TO  5", 15, false},
    };
    for (const auto& c : cases) {
        if (!systemHas(c.systemFile)) {
            ADD_FAILURE() << c.systemFile << " is not installed";
            continue;
        }
        auto label = Label::createWithTTF(c.font, c.text, kSize);
        label->setLineBreakWithoutSpace(c.breakAnywhere);
        ASSERT_TRUE(label->hasFont()) << c.font;
        auto range = Label::createWithTTF(c.font, "3  TO  5", kSize);
        EXPECT_EQ(label->getStringLength(), c.three + 8) << c.text;
        EXPECT_EQ(label->getStringNumLines(), 2) << c.text;
        EXPECT_EQ(label->getLetter(c.three)->code, U'3') << c.text;
        EXPECT_EQ(label->getLetter(c.three + 7)->code, U'5') << c.text;
        // Left and top aligned: the second line sits where the range alone sits, one line lower,
        // and the label is one line taller, so the centres agree exactly.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(*label->getLetterPosition(c.three + i), *range->getLetterPosition(i))
                << c.text << " letter " << i;
    }
    EXPECT_EQ(missingAssetCount(), 0) << allLines();
}

TEST_F(OutlineLabelTest, ChineseBreaksAnywhereInsideItsBox) {
    if (!systemHas("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf")) GTEST_SKIP();
    const char* text = "请记住 砖块数字范围是这些砖块的数字范围是";
    auto probe = Label::createWithTTF("DroidSansFallback.ttf", "砖", kSize);
    const float glyph = probe->getContentSize().width;
    ASSERT_GT(glyph, 0.0f);
    const float box = glyph * 7.9f; // seven letters and the space fit, eight letters do not
    auto words = Label::createWithTTF("DroidSansFallback.ttf", text, kSize, Size(box, 0));
    auto anywhere = Label::createWithTTF("DroidSansFallback.ttf", text, kSize, Size(box, 0));
    anywhere->setLineBreakWithoutSpace(true);
    // Word wrap sends the long run after the space down whole; breaking anywhere fills line one.
    EXPECT_EQ(words->getLetter(4)->line, 1);
    EXPECT_EQ(anywhere->getLetter(4)->line, 0);
    EXPECT_LT(anywhere->getStringNumLines(), words->getStringNumLines());
    for (const Label* label : {words.get(), anywhere.get()})
        for (int i = 0; i < label->getStringLength(); ++i)
            if (label->getLetter(i)->code != U' ') {
                EXPECT_LE(label->getLetter(i)->box.getMaxX(), box + 0.01f) << "letter " << i;
            }
}

TEST_F(OutlineLabelTest, NerisFallsBackToDejaVuBoldWithOneLogLine) {
    if (dejaVuBold().empty()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    auto a = Label::createWithTTF("Neris-Black.otf", "ПОМНИТЕ", kSize);
    auto b = Label::createWithTTF("Neris-Black.otf", "ЦИФР", kSize);
    auto c = Label::createWithTTF("Neris-Black.otf", "ЦИФР", kSize * 0.5f);
    EXPECT_TRUE(a->hasFont());
    EXPECT_TRUE(c->hasFont());
    EXPECT_GT(a->getContentSize().width, 0.0f);
    EXPECT_EQ(countLines({"Neris-Black.otf"}), 1) << allLines();
    EXPECT_EQ(missingAssetCount(), 0) << "a stand-in is not a missing asset";
    auto dejaVu = Label::createWithTTF("DejaVuSans-Bold.ttf", "ПОМНИТЕ", kSize);
    EXPECT_EQ(dejaVu->getContentSize(), a->getContentSize());
}

TEST_F(OutlineLabelTest, MissingFontOrBadSizeGivesAnEmptyUsableLabel) {
    auto missing = Label::createWithTTF("NoSuchFont.ttf", "abc", kSize, Size(), TextHAlignment::Center);
    EXPECT_FALSE(missing->hasFont());
    EXPECT_EQ(missing->getContentSize(), Size(0, 0));
    EXPECT_EQ(missing->getStringLength(), 3);
    EXPECT_EQ(missingAssetCount(), 1);
    EXPECT_EQ(countLines({"NoSuchFont.ttf"}), 1) << allLines();

    // With no font even a fixed box measures zero.
    auto boxed = Label::createWithTTF("NoSuchFont.ttf", "abc", kSize, Size(100, 50));
    EXPECT_EQ(boxed->getContentSize(), Size(0, 0));
    EXPECT_EQ(missingAssetCount(), 2) << "every lookup counts";

    if (dejaVuBold().empty()) return;
    for (float size : {0.0f, -3.0f, std::nanf("")}) {
        auto bad = Label::createWithTTF("DejaVuSans-Bold.ttf", "abc", size);
        EXPECT_FALSE(bad->hasFont()) << size;
        EXPECT_EQ(bad->getContentSize(), Size(0, 0));
    }
    // Names that climb out of the folders are never opened.
    auto sneaky =
        Label::createWithTTF("../../../usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "a", kSize);
    EXPECT_FALSE(sneaky->hasFont());
}

TEST_F(OutlineLabelTest, MalformedUtf8AndMissingGlyphsDoNotBreakLayout) {
    if (dejaVuBold().empty()) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    // DejaVu has no CJK: those letters show the font's box but still take room.
    auto label = Label::createWithTTF("DejaVuSans-Bold.ttf", "A\xF0\x28\x8C\x28日\xC3", kSize);
    EXPECT_EQ(label->getStringLength(), 7);
    EXPECT_GT(label->getContentSize().width, 0.0f);
    for (int i = 0; i < label->getStringLength(); ++i)
        EXPECT_GT(label->getLetter(i)->box.size.width, 0.0f) << i;
    EXPECT_EQ(countLines({"DejaVuSans-Bold.ttf", "no glyph"}), 1) << allLines();
}

// The Chinese face has no Latin letters and no digits: those come from the next font of the
// chain, the same glyphs DejaVu draws, set on the Chinese font's baseline and its pages.
TEST_F(OutlineLabelTest, DigitsAndLatinMissingFromTheChineseFontComeFromTheChain) {
    if (!systemHas("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf") || dejaVuBold().empty())
        GTEST_SKIP() << "the Chinese font or DejaVu Sans Bold is not installed";
    const std::vector<std::string> savedChain = OutlineFont::getFallbackFonts();
    OutlineFont::setFallbackFonts({});
    ASSERT_FALSE(OutlineFont::load("DroidSansFallback.ttf", kSize)->hasGlyph(U'1'))
        << "the fixture's point: the Chinese file alone lacks digits";
    OutlineFont::setFallbackFonts(savedChain);
    lines_.clear();
    auto chinese = OutlineFont::load("DroidSansFallback.ttf", kSize);
    ASSERT_TRUE(chinese);
    EXPECT_TRUE(chinese->hasGlyph(U'1'));

    auto mixed = Label::createWithTTF("DroidSansFallback.ttf", "关卡1L", kSize);
    auto latin = Label::createWithTTF("DejaVuSans-Bold.ttf", "1L", kSize);
    DrawList mixedQuads, latinQuads;
    mixed->draw(mixedQuads, AffineTransform::identity(), Color4B(255, 255, 255, 255));
    latin->draw(latinQuads, AffineTransform::identity(), Color4B(255, 255, 255, 255));
    ASSERT_EQ(mixedQuads.quads().size(), 4u);
    ASSERT_EQ(latinQuads.quads().size(), 2u);
    EXPECT_EQ(mixedQuads.batchCount(), 1) << "fallback glyphs share the font's page";

    const float baseline = mixed->getContentSize().height - chinese->getAscender();
    for (int i = 0; i < 2; ++i) {
        const Quad& got = mixedQuads.quads()[static_cast<size_t>(2 + i)];
        const Quad& want = latinQuads.quads()[static_cast<size_t>(i)];
        SCOPED_TRACE(i == 0 ? "1" : "L");
        EXPECT_FLOAT_EQ(got.corners[1].x - got.corners[0].x, want.corners[1].x - want.corners[0].x)
            << "DejaVu's glyph, not a box";
        EXPECT_FLOAT_EQ(mixed->getLetter(2 + i)->box.size.width, latin->getLetter(i)->box.size.width);
        float bottom = got.corners[0].y;
        for (const auto& corner : got.corners)
            bottom = std::min(bottom, corner.y);
        EXPECT_NEAR(bottom, baseline, 1.0f) << "sits on the Chinese font's baseline";
    }
    EXPECT_EQ(countLines({"no glyph"}), 0) << allLines();
    EXPECT_EQ(missingAssetCount(), 0);
}

TEST_F(OutlineLabelTest, ACharacterNoFontOfTheChainHasShowsTheBoxAndIsLoggedOnce) {
    if (!systemHas("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf") || dejaVuBold().empty())
        GTEST_SKIP() << "the Chinese font or DejaVu Sans Bold is not installed";
    const std::vector<std::string> savedChain = OutlineFont::getFallbackFonts();
    // U+10FFFD is private use: no font has it. Without a chain, digits are missing too.
    struct Case {
        std::vector<std::string> chain;
        const char* text;
        std::vector<const char*> missing;
    } cases[] = {
        {{"DejaVuSans-Bold.ttf"}, "关12\xF4\x8F\xBF\xBD", {"U+10FFFD"}},
        {{}, "关12\xF4\x8F\xBF\xBD", {"U+0031", "U+0032", "U+10FFFD"}},
        {{"NoSuchFont.ttf", "DejaVuSans-Bold.ttf"}, "关12", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chain.empty() ? "no chain" : c.chain.front());
        OutlineFont::setFallbackFonts(c.chain);
        lines_.clear();
        resetMissingAssets();
        // Two labels and two sizes: each missing character is still told once.
        auto first = Label::createWithTTF("DroidSansFallback.ttf", c.text, kSize);
        auto again = Label::createWithTTF("DroidSansFallback.ttf", c.text, kSize);
        auto smaller = Label::createWithTTF("DroidSansFallback.ttf", c.text, kSize * 0.5f);
        EXPECT_EQ(countLines({"no glyph"}), static_cast<int>(c.missing.size())) << allLines();
        for (const char* code : c.missing)
            EXPECT_EQ(countLines({"no glyph", code}), 1) << code;
        // The box still takes room, so the layout holds.
        for (int i = 0; i < first->getStringLength(); ++i)
            EXPECT_GT(first->getLetter(i)->box.size.width, 0.0f) << i;
        // A missing fallback file is a missing font, looked for once by each size that needs it.
        EXPECT_EQ(missingAssetCount(), c.chain.size() > 1 ? 2 : 0);
    }
    OutlineFont::setFallbackFonts(savedChain);
}
