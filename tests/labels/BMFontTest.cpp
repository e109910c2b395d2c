// The .fnt parser: what a good file gives, and malformed or cut-off files refused cleanly.

#include "LabelFixture.h"

#include "engine/graphics/Texture.h"

using namespace engine;
using labeltest::fixtureFontText;
using labeltest::LabelTest;

namespace {

const std::string kHeader = "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n"
                            "page id=0 file=\"p.png\"\n";
// Ends with its own newline, so it can be appended repeatedly and each copy adds exactly one line
// to the count.
const std::string kCharA = "char id=65 x=0 y=0 width=6 height=10 xoffset=1 yoffset=5 xadvance=10 page=0\n";

} // namespace

using BMFontParseTest = LabelTest;

// The expected numbers come from fixtureFontText(). 'B' is glyph 2, so x = (2 % 8) * 8 = 16 and
// its right edge is 16 + 6 = 22; texture coordinates are these pixels divided by the 64 pixel
// page.
TEST_F(BMFontParseTest, ReadsMetricsGlyphsAndKerning) {
    auto font = BMFont::parse("fixture.fnt", fixtureFontText());
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getLineHeight(), 20.0f);
    EXPECT_EQ(font->getBase(), 16.0f);
    EXPECT_EQ(font->getPageCount(), 1);
    EXPECT_EQ(font->getPageFile(0), "fixture.png");
    EXPECT_EQ(font->getGlyphCount(), labeltest::fixtureGlyphs().size());
    const LabelGlyph* b = font->findGlyph(U'B'); // glyph 2: (16, 0) on the page
    ASSERT_TRUE(b);
    EXPECT_EQ(b->advance, 10.0f);
    EXPECT_EQ(b->offsetX, 1.0f);
    EXPECT_EQ(b->offsetY, 5.0f);
    EXPECT_EQ(b->width, 6.0f);
    EXPECT_EQ(b->height, 10.0f);
    EXPECT_FLOAT_EQ(b->u0, 16.0f / 64.0f);
    EXPECT_FLOAT_EQ(b->u1, 22.0f / 64.0f);
    EXPECT_FLOAT_EQ(b->v0, 0.0f);
    EXPECT_FLOAT_EQ(b->v1, 10.0f / 64.0f);
    EXPECT_EQ(b->texture, nullptr); // pages are loaded by load(), not parse()
    // Kerning depends on order: the fixture lists only 'A' then 'B', so the reverse pair falls
    // back to 0, not to the same -2.
    EXPECT_EQ(font->getKerning(U'A', U'B'), -2.0f);
    EXPECT_EQ(font->getKerning(U'B', U'A'), 0.0f);
    EXPECT_EQ(font->findGlyph(U'Z'), nullptr);
    EXPECT_TRUE(lines_.empty()) << allLines();
}

// The page name is unquoted and is the last value on its line, so a carriage return left in place
// would show up as part of "p.png". With no "chars count" line there is no declared total to hold
// the glyphs against.
TEST_F(BMFontParseTest, AcceptsCrLfBlankLinesAndNoCounts) {
    auto font = BMFont::parse("crlf.fnt", "info face=\"X Y\"\r\n\r\n" +
                                              std::string("common lineHeight=20 base=16 "
                                                          "scaleW=64 scaleH=64 pages=1\r\n"
                                                          "page id=0 file=p.png\r\n") +
                                              "char id=65 x=0 y=0 width=6 height=10 xoffset=1 yoffset=5 "
                                              "xadvance=10 page=0\r\n");
    ASSERT_TRUE(font) << allLines();
    EXPECT_EQ(font->getPageFile(0), "p.png");
    EXPECT_TRUE(font->findGlyph(U'A'));
}

TEST_F(BMFontParseTest, GlyphOutsideItsPageIsDroppedWithALine) {
    const std::string text = kHeader + kCharA +
                             "char id=66 x=60 y=0 width=6 height=10 xoffset=0 yoffset=0 xadvance=7 page=0\n" +
                             "char id=67 x=0 y=60 width=6 height=10 xoffset=0 yoffset=0 xadvance=7 page=0\n" +
                             "char id=68 x=0 y=0 width=6 height=10 xoffset=0 yoffset=0 xadvance=7 page=3\n";
    auto font = BMFont::parse("edge.fnt", text);
    ASSERT_TRUE(font) << allLines();
    EXPECT_TRUE(font->findGlyph(U'A'));
    EXPECT_FALSE(font->findGlyph(U'B'));
    EXPECT_FALSE(font->findGlyph(U'C'));
    EXPECT_FALSE(font->findGlyph(U'D'));
    EXPECT_EQ(countLines({"edge.fnt", "line 4", "outside"}), 1) << allLines();
    EXPECT_EQ(countLines({"edge.fnt", "line 5", "outside"}), 1) << allLines();
    EXPECT_EQ(countLines({"edge.fnt", "line 6", "outside"}), 1) << allLines();
}

// The text is a std::string because two cases hold NUL bytes; they are built with an explicit
// length, since a plain literal would end at the first NUL.
struct MalformedCase {
    const char* what;
    std::string text;
    int line; // the line the refusal names
};

TEST_F(BMFontParseTest, MalformedFilesAreRefusedNamingFileAndLine) {
    const std::vector<MalformedCase> cases = {
        {"empty file", "", 0},
        {"no common line", "info face=x\n", 1},
        {"binary format", std::string("BMF\x03\x01\x00\x00", 7), 1},
        {"tag before common", "page id=0 file=p.png\n" + kHeader, 1},
        {"unknown tag", kHeader + "glyph id=65\n", 3},
        {"second common", kHeader + kHeader, 3},
        {"page line missing",
         "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=2\npage id=0 file=p.png\n", 2},
        {"page id out of range",
         "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\npage id=1 file=p.png\n", 2},
        {"page id twice", kHeader + "page id=0 file=q.png\n", 3},
        {"page without file", "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\npage id=0\n", 2},
        {"page file climbs out",
         "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\npage id=0 "
         "file=\"../../secret.png\"\n",
         2},
        {"page file absolute",
         "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\npage id=0 file=/etc/x.png\n", 2},
        {"page file with backslash",
         "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\npage id=0 "
         "file=\"sub\\x.png\"\n",
         2},
        {"zero line height", "common lineHeight=0 base=16 scaleW=64 scaleH=64 pages=1\n", 1},
        {"too many pages", "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1000\n", 1},
        {"huge page", "common lineHeight=20 base=16 scaleW=100000 scaleH=64 pages=1\n", 1},
        {"missing key", "common lineHeight=20 base=16 scaleW=64 pages=1\n", 1},
        {"not a number", "common lineHeight=abc base=16 scaleW=64 scaleH=64 pages=1\n", 1},
        {"number with junk", "common lineHeight=20px base=16 scaleW=64 scaleH=64 pages=1\n", 1},
        {"number overflow",
         kHeader + "char id=65 x=99999999999999999999999 y=0 width=6 height=10 xoffset=1 "
                   "yoffset=5 xadvance=10 page=0\n",
         3},
        {"negative width",
         kHeader + "char id=65 x=0 y=0 width=-6 height=10 xoffset=1 yoffset=5 xadvance=10 page=0\n", 3},
        {"code point too big",
         kHeader + "char id=1114112 x=0 y=0 width=6 height=10 xoffset=1 yoffset=5 "
                   "xadvance=10 page=0\n",
         3},
        {"key without value", kHeader + "char id x=0\n", 3},
        {"empty value", kHeader + "char id= x=0\n", 3},
        {"unterminated quote",
         "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\npage id=0 file=\"p.png\n", 2},
        {"junk after quote",
         "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\npage id=0 file=\"p.png\"x\n", 2},
        {"nul in a key", kHeader + std::string("char i\0d=65\n", 12), 3},
        {"glyph twice", kHeader + kCharA + kCharA, 4},
        {"cut inside a char line", kHeader + "chars count=2\n" + kCharA + "char id=66 x=8 y=", 5},
        {"fewer chars than counted", kHeader + "chars count=3\n" + kCharA, 4},
        {"chars count twice", kHeader + "chars count=1\nchars count=1\n" + kCharA, 4},
        {"fewer kernings than counted",
         kHeader + kCharA + "kernings count=2\nkerning first=65 second=65 amount=-1\n", 5},
        {"kerning amount missing", kHeader + kCharA + "kerning first=65 second=65\n", 4},
        {"bad chnl",
         kHeader + "char id=65 x=0 y=0 width=6 height=10 xoffset=1 yoffset=5 xadvance=10 page=0 chnl=x\n", 3},
    };
    for (const auto& c : cases) {
        // All cases share the name "bad.fnt", so a line left from an earlier case could be counted
        // for this one.
        lines_.clear();
        EXPECT_EQ(BMFont::parse("bad.fnt", c.text), nullptr) << c.what;
        const std::string where = "line " + std::to_string(c.line) + ":";
        EXPECT_EQ(countLines({"bad.fnt", where.c_str()}), 1) << c.what << "\n" << allLines();
    }
}

// Every cut of a good file either parses or is refused; none reads past the text (ASan checks).
// A cut inside the glyph table is always refused: the declared count gives it away.
TEST_F(BMFontParseTest, EveryTruncationIsSafeAndCutGlyphTablesAreRefused) {
    // The search text has a space after "char", so it skips "chars count". Adding 1 steps over the
    // newline, which makes both offsets the start of a glyph line.
    const std::string text = fixtureFontText();
    const size_t firstChar = text.find("\nchar ") + 1;
    const size_t lastChar = text.rfind("\nchar ") + 1;
    for (size_t cut = 0; cut < text.size(); ++cut) {
        // A fresh buffer of exactly the cut length, so reading one byte past it is caught.
        std::unique_ptr<char[]> exact(new char[cut ? cut : 1]);
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(cut), exact.get());
        // The view carries its own length and the buffer has no terminating NUL, so the parser
        // must stop at the given size.
        auto font = BMFont::parse("cut.fnt", std::string_view(exact.get(), cut));
        // A cut at lastChar still drops the whole last glyph, so the count is short by one. Past
        // that point the last line may already hold enough to be accepted, so the result is left
        // open there.
        if (cut > firstChar && cut <= lastChar) {
            EXPECT_EQ(font, nullptr) << "cut at " << cut;
        }
    }
}

// --- Loading through FileUtils ------------------------------------------------------------

TEST_F(BMFontParseTest, LoadFindsThePageBesideTheFontAndCaches) {
    // parse() leaves texture null, so a texture on 'A' shows that load() fetched the page. The
    // second load must give back the same font, not an equal copy.
    auto font = BMFont::load("fixture.fnt");
    ASSERT_TRUE(font) << allLines();
    const LabelGlyph* a = font->findGlyph(U'A');
    ASSERT_TRUE(a && a->texture);
    EXPECT_EQ(a->texture->getPixelsWide(), 64);
    EXPECT_EQ(BMFont::load("fixture.fnt"), font);
    EXPECT_EQ(missingAssetCount(), 0);
}

// The fixture starts with no search folders, so the bare name "sub.fnt" resolves only through the
// folder set here, and its page must be found there too.
TEST_F(BMFontParseTest, LoadFindsAFontInASearchFolder) {
    std::filesystem::create_directories(root_ / "fonts");
    writeFile("fonts/sub.fnt", fixtureFontText("sub.png"));
    ASSERT_TRUE(labeltest::writeWhitePng(root_ / "fonts" / "sub.png", 64));
    FileUtils::get().setSearchPaths({"fonts"});
    auto font = BMFont::load("sub.fnt");
    ASSERT_TRUE(font) << allLines();
    EXPECT_TRUE(font->findGlyph(U'A')->texture);
    EXPECT_EQ(missingAssetCount(), 0) << allLines();
}

// Two failed lookups per name give 2, then 4, so a repeated failure still counts. The parse error
// itself must appear once, although broken.fnt is asked for twice.
TEST_F(BMFontParseTest, MissingOrMalformedFontCountsAsMissingOnEveryLookup) {
    EXPECT_EQ(BMFont::load("nothere.fnt"), nullptr);
    EXPECT_EQ(BMFont::load("nothere.fnt"), nullptr);
    EXPECT_EQ(missingAssetCount(), 2);

    writeFile("broken.fnt", "common lineHeight=20\n");
    EXPECT_EQ(BMFont::load("broken.fnt"), nullptr);
    EXPECT_EQ(BMFont::load("broken.fnt"), nullptr);
    EXPECT_EQ(missingAssetCount(), 4);
    EXPECT_EQ(countLines({"broken.fnt", "line 1"}), 1) << "the reason is logged once\n" << allLines();
}

// Losing the page image does not fail the load: advances come from the text, so layout still works
// while the texture stays null. The missing count is only given a lower bound.
TEST_F(BMFontParseTest, MissingPageStillMeasuresButDrawsNothing) {
    writeFile("nopage.fnt", fixtureFontText("absent.png"));
    auto font = BMFont::load("nopage.fnt");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->findGlyph(U'A')->advance, 10.0f);
    EXPECT_EQ(font->findGlyph(U'A')->texture, nullptr);
    EXPECT_GE(missingAssetCount(), 1);
}
