// The fonts the game ships, as generated into the build tree: they parse cleanly, cover the
// characters the game prints, and the outline fonts are found in the "fonts" search folder.

#include "LabelFixture.h"

#include "engine/core/DrawList.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/OutlineFont.h"
#include "engine/graphics/Texture.h"

using namespace engine;
using labeltest::LabelTest;

namespace {

const std::string kAssets = std::string(NUMBREL_TEST_BINARY_DIR) + "/assets";

} // namespace

class GameFontTest : public LabelTest {
protected:
    void SetUp() override {
        LabelTest::SetUp();
        if (!std::filesystem::exists(kAssets + "/fonts/11FontShadow.fnt"))
            GTEST_SKIP() << "assets not generated in this build tree (build numbrel_assets)";
        FileUtils::get().setResourceRoot(kAssets);
        FileUtils::get().setSearchPaths({"common", "json", "sfx", "fonts", "particles", "hd", "retina35"});
    }
};

TEST_F(GameFontTest, BitmapFontsParseCleanlyAndCoverTheGamesCharacters) {
    const std::u32string needed =
        U"0123456789/+-!?.,:%' ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyzéüäöàèçñß";
    for (const char* name : {"11FontShadow.fnt", "11FontNoShadow.fnt"}) {
        auto font = BMFont::load(name);
        ASSERT_TRUE(font) << name << "\n" << allLines();
        for (char32_t c : needed)
            EXPECT_TRUE(font->findGlyph(c)) << name << " lacks U+" << std::hex << static_cast<unsigned>(c);
        const LabelGlyph* zero = font->findGlyph(U'0');
        ASSERT_TRUE(zero);
        EXPECT_TRUE(zero->texture) << name;
    }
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
        EXPECT_EQ(font->getPath(), kAssets + "/fonts/" + name);
    }
    EXPECT_EQ(missingAssetCount(), 0);
}
