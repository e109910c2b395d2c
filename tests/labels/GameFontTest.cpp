// The fonts the game ships, as generated into the build tree: they parse cleanly, cover the
// characters the game prints, and the outline fonts are found in the "fonts" search folder.

#include "LabelFixture.h"

#include <map>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "engine/core/DrawList.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/OutlineFont.h"
#include "engine/graphics/OutlineFontFace.h"
#include "engine/graphics/Texture.h"

using namespace engine;
using labeltest::LabelTest;

namespace {

// The tests compare full font paths against this prefix, so it has to be the same string that
// SetUp hands to FileUtils as the resource root.
const std::string kAssets = std::string(NUMBREL_TEST_BINARY_DIR) + "/assets";

} // namespace

class GameFontTest : public LabelTest {
protected:
    // The base SetUp must run first. It saves the previous root and search paths for TearDown to
    // restore, then points FileUtils at its own temporary folder, which would undo the settings
    // below if it ran after them. Skipping here also keeps the test body from running.
    void SetUp() override {
        LabelTest::SetUp();
        if (!std::filesystem::exists(kAssets + "/fonts/11FontShadow.fnt"))
            GTEST_SKIP() << "assets not generated in this build tree (build numbrel_assets)";
        FileUtils::get().setResourceRoot(kAssets);
        // The "fonts" entry is what lets the tests ask for a bare name such as "11FontShadow.fnt".
        FileUtils::get().setSearchPaths({"common", "json", "sfx", "fonts", "particles", "hd", "retina35"});
    }
};

TEST_F(GameFontTest, BitmapFontsParseCleanlyAndCoverTheGamesCharacters) {
    const std::u32string needed =
        U"0123456789/+-!?.,:%' ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyzéüäöàèçñß";
    for (const char* name : {"11FontShadow.fnt", "11FontNoShadow.fnt"}) {
        auto font = BMFont::load(name);
        ASSERT_TRUE(font) << name << "\n" << allLines();
        // EXPECT rather than ASSERT, so one run lists each character a font lacks.
        for (char32_t c : needed)
            EXPECT_TRUE(font->findGlyph(c)) << name << " lacks U+" << std::hex << static_cast<unsigned>(c);
        // A glyph's metrics come from the .fnt text; its texture shows that the page image was
        // loaded as well.
        const LabelGlyph* zero = font->findGlyph(U'0');
        ASSERT_TRUE(zero);
        EXPECT_TRUE(zero->texture) << name;
    }
    // The count was reset in the base SetUp, so it covers this test alone. The captured log must
    // be empty too, so a warning from the parser fails the test even when the glyphs are found.
    EXPECT_EQ(missingAssetCount(), 0);
    EXPECT_TRUE(lines_.empty()) << allLines();
}

TEST_F(GameFontTest, RowLabelMeasuresOneLineAndDrawsFourGlyphs) {
    auto label = Label::createWithBMFont("11FontNoShadow.fnt", "0/11");
    ASSERT_TRUE(label->hasFont());
    EXPECT_EQ(label->getStringNumLines(), 1);
    EXPECT_GT(label->getContentSize().width, 0.0f);
    EXPECT_EQ(label->getContentSize().height, label->getLineHeight());
    DrawList list;
    label->visit(list, AffineTransform::identity(), 255, Color3B::white());
    // One quad per character of "0/11": the repeated 1 gets a quad of its own, and sharing one
    // page keeps all four in a single batch.
    EXPECT_EQ(list.quads().size(), 4u);
    EXPECT_EQ(list.batchCount(), 1);
    // Labels of the same font share the page the game may have preloaded by name.
    auto shadow = Label::createWithBMFont("11FontShadow.fnt", "SCORE");
    DrawList shadowList;
    shadow->visit(shadowList, AffineTransform::identity(), 255, Color3B::white());
    ASSERT_FALSE(shadowList.quads().empty());
    EXPECT_EQ(shadowList.quads()[0].texture, TextureCache::get().getTextureForKey("11FontShadow.png"));
    EXPECT_EQ(missingAssetCount(), 0);
}

TEST_F(GameFontTest, OutlineFontsComeFromTheFontsFolder) {
    for (const char* name :
         {"DroidSansFallback.ttf", "MTLmr3m.ttf", "UnDotumBold.ttf", "DejaVuSans-Bold.ttf"}) {
        auto font = OutlineFont::load(name, 40.5f);
        ASSERT_TRUE(font) << name;
        // The whole path is compared, so a font of the same name picked up from another folder
        // fails here.
        EXPECT_EQ(font->getPath(), kAssets + "/fonts/" + name);
    }
    EXPECT_EQ(missingAssetCount(), 0);
}

namespace {

// What a font file says of itself, and how it draws one character at a label's size.
struct FaceReading {
    std::string family, style;
    int weight = 0;
    std::string picture; // the bitmap of the probe character
};

// Opens the file with a FreeType library of its own, apart from the engine's. "x.ttc#2" means face
// 2 of x.ttc; without a mark it is face 0. On failure the fields not yet read stay empty or 0,
// which the caller's expectations then report.
FaceReading readFace(const std::string& pathAndFace, char32_t probe) {
    FaceReading reading;
    std::string path = pathAndFace;
    long index = 0;
    if (const size_t mark = path.rfind('#'); mark != std::string::npos) {
        // The index has to be read before the erase below cuts it off the path.
        index = std::stol(path.substr(mark + 1));
        path.erase(mark);
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return reading;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), index, &face) == 0) {
        // FreeType leaves these names null when the font has none, and a std::string must not be
        // built from null.
        reading.family = face->family_name ? face->family_name : "";
        reading.style = face->style_name ? face->style_name : "";
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)))
            reading.weight = os2->usWeightClass;
        // Sizes are in 1/64 point: 24 * 64 = 1536. At 72 dpi a point is one pixel, so the em is 24
        // pixels, the size the test loads the font at.
        FT_Set_Char_Size(face, 0, 24 * 64, 72, 72);
        const FT_UInt glyph = FT_Get_Char_Index(face, probe);
        // Index 0 is the missing-glyph shape. Without this check its box would pass for a drawn
        // character.
        if (glyph != 0 && FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) == 0) {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            // The pitch is negative when rows are stored bottom up; its magnitude is the bytes per
            // row.
            const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
            // The size goes in front so that bitmaps of different shapes with equal bytes still
            // compare as different.
            reading.picture = std::to_string(bitmap.width) + "x" + std::to_string(bitmap.rows) + ":";
            // Copied with an explicit length, because the pixels contain zero bytes and the buffer
            // goes away with the face.
            reading.picture.append(reinterpret_cast<const char*>(bitmap.buffer),
                                   static_cast<size_t>(pitch) * bitmap.rows);
        }
        // The face is released before its library, since closing the library destroys the faces
        // still open in it.
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return reading;
}

// The language is set through a static call and would outlast the test. A destructor resets it
// even when an ASSERT returns early.
struct LanguageGuard {
    ~LanguageGuard() { OutlineFont::setLanguage(""); }
};

} // namespace

// Each CJK language's font name opens the bold face of its own region: 今 is drawn three ways
// (Japanese, simplified and traditional Chinese), and traditional Chinese gets its face from
// the same name as simplified.
TEST_F(GameFontTest, EachCjkLanguageGetsTheBoldFaceOfItsRegion) {
    LanguageGuard guard;
    struct Case {
        const char* language;
        const char* font; // as the game asks for it
        const char* family;
        // A character the region's face must hold; Korean has a Hangul one and so takes no part in
        // the picture comparison.
        char32_t probe;
    };
    const Case cases[] = {
        {"ja", "MTLmr3m.ttf", "Noto Sans CJK JP", U'今'},
        {"ko", "UnDotumBold.ttf", "Noto Sans CJK KR", U'범'},
        {"zh-CN", "DroidSansFallback.ttf", "Noto Sans CJK SC", U'今'},
        {"zh-TW", "DroidSansFallback.ttf", "Noto Sans CJK TC", U'今'},
    };
    std::map<std::string, std::string> pictures; // language -> 今 as its face draws it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Set before the load, which depends on it: both Chinese cases ask for the same file name,
        // so getting the zh-CN face again for zh-TW would fail the family check.
        OutlineFont::setLanguage(c.language);
        auto font = OutlineFont::load(c.font, 24.0f);
        ASSERT_TRUE(font) << allLines();
        // Only the folder is checked, leaving the file name free to differ from the one asked for.
        EXPECT_EQ(font->getPath().rfind(kAssets + "/fonts/", 0), 0u)
            << font->getPath() << ": the build's cut";
        const FaceReading face = readFace(font->getPath(), c.probe);
        EXPECT_EQ(face.family, c.family) << font->getPath();
        EXPECT_EQ(face.style, "Bold");
        EXPECT_EQ(face.weight, 700);
        EXPECT_FALSE(face.picture.empty()) << "draws its probe character itself";
        EXPECT_TRUE(font->hasGlyph(U'1')) << "its own digits, bold beside the game's";
        if (c.probe == U'今') pictures[c.language] = face.picture;
    }
    // Stops here if an entry is absent, as operator[] below would quietly insert an empty picture
    // for it.
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_NE(pictures["ja"], pictures["zh-CN"]);
    EXPECT_NE(pictures["ja"], pictures["zh-TW"]);
    EXPECT_NE(pictures["zh-CN"], pictures["zh-TW"]);
    EXPECT_EQ(missingAssetCount(), 0);
}

// The writing system a host's language tag names, which picks a font's regional face.
TEST(OutlineFontLanguage, TagsNameTheirWritingSystem) {
    const std::pair<const char*, const char*> cases[] = {
        {"ja", "ja"},
        {"KO", "ko"},
        {"en-GB", "en"},
        {"zh", "zh-Hans"},
        {"zh-CN", "zh-Hans"},
        {"zh-SG", "zh-Hans"},
        {"zh-rCN", "zh-Hans"},
        {"zh-Hans-HK", "zh-Hans"},
        {"zh-TW", "zh-Hant"},
        {"zh_HK", "zh-Hant"},
        {"zh-MO", "zh-Hant"},
        {"zh-rTW", "zh-Hant"},
        {"zh-Hant", "zh-Hant"},
        {"ZH-hant-CN", "zh-Hant"},
        {"", ""},
        {"ja/../x", ""},
    };
    for (const auto& [tag, want] : cases)
        EXPECT_EQ(outlineFontWritingSystem(tag), want) << tag;
}
