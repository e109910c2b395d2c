// The generated sprite sheet and fonts hold every picture the game asks for by name.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/core/FileUtils.h"
#include "engine/graphics/PngImage.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/graphics/TextureCache.h"
#include "graphics/GraphicsTestSupport.h"

namespace {

// Every sprite frame the game names, one family to a line.
const char* const kGameFrames[] = {
    "tabSquare.png",
    "tabSquareShadow.png",
    "tabRectangle.png",
    "tabRectangleShadow.png",
    "tabRectangleLong.png",
    "tabRectangleSmall.png",
    "tabRectangleUnderline.png",
    "tabModeInfoWhiteTall.png",
    "tabTuteInfoWhite.png",
    "tabTuteInfoLine.png",
    "dailyButton.png",
    "dailyButtonLine.png",
    "dailyButtonShadow.png",
    "MODEICONscoreAttack.png",
    "MODEICONsurvival.png",
    "MODEICONperfection.png",
    "MODEICONrebound.png",
    "MODEICONselector.png",
    "MODEICONdetonator.png",
    "MODEICONcompactor.png",
    "MODEICONclearance.png",
    "MODEICONpanic.png",
    "UIMODEICONscoreAttack.png",
    "UIMODEICONsurvival.png",
    "UIMODEICONperfection.png",
    "UIMODEICONrebound.png",
    "UIMODEICONselector.png",
    "UIMODEICONdetonator.png",
    "UIMODEICONcompactor.png",
    "UIMODEICONclearance.png",
    "UIMODEICONpanic.png",
    "achievementsIcon.png",
    "leaderboardIcon.png",
    "musicIcon.png",
    "sfxIcon.png",
    "vibrationIcon.png",
    "backArrow.png",
    "pageLeftArrow.png",
    "pageRightArrow.png",
    "levelCompleteBadge.png",
    "levelSelectEmpty.png",
    "lockOut.png",
    "minMax.png",
    "scoreCross.png",
    "scoreSmiley.png",
    "scoreTick.png",
    "splashLogo.png",
    "creditsStudioLogo.png",
    "creditsEngineLogo.png",
    "bg11.png",
    "bgBrainTraining.png",
    "bgClearance.png",
    "bgCompactor.png",
    "bgDetonator.png",
    "bgPanic.png",
    "bgPerfection.png",
    "bgRebound.png",
    "bgScoreAttack.png",
    "bgSelector.png",
    "bgSurvival.png",
};

// Each of these is also in kGameFrames, so the overlap and blank checks cover them as well.
const char* const kBackgrounds[] = {
    "bgBrainTraining.png", "bgClearance.png", "bgCompactor.png",   "bgDetonator.png", "bgPanic.png",
    "bgPerfection.png",    "bgRebound.png",   "bgScoreAttack.png", "bgSelector.png",  "bgSurvival.png"};

// Loads the generated sheet into the shared frame cache before each test, so the tests can look
// frames up by name at once. A failed load is fatal in SetUp, which makes gtest skip the test
// body.
class GeneratedAssets : public ::testing::Test {
protected:
    void SetUp() override {
        graphics_test::useGeneratedAssets();
        ASSERT_TRUE(engine::SpriteFrameCache::get().addSpriteFramesWithFile("sprites.plist"))
            << "run the assetgen build step first";
        // Cleared after loading, so the tests that expect a count of zero see just the lookups
        // made in their own bodies.
        engine::resetMissingAssets();
    }
};

TEST_F(GeneratedAssets, EveryFrameTheGameNamesResolves) {
    for (const char* name : kGameFrames) {
        const engine::SpriteFrame* frame = engine::SpriteFrameCache::get().getSpriteFrameByName(name);
        // Fatal, because the lines below dereference the frame. The first absent name ends the
        // test, while a wrong size lets the loop go on to the next name.
        ASSERT_NE(frame, nullptr) << name;
        EXPECT_GT(frame->getOriginalSize().width, 0) << name;
        EXPECT_GT(frame->getOriginalSize().height, 0) << name;
        auto sprite = engine::Sprite::createWithSpriteFrameName(name);
        // The sprite takes the original size, not the packed rectangle, so trimming a frame does
        // not change it. The equality needs a content scale factor of 1; at 2 the sprite would
        // report half the frame's size.
        EXPECT_EQ(sprite->getContentSize(), frame->getOriginalSize()) << name;
    }
    EXPECT_EQ(engine::missingAssetCount(), 0);
}

// Takes the texture of tabSquare.png as the reference and requires the other frames to share that
// pointer. Rectangles are comparable only within one texture.
TEST_F(GeneratedAssets, SheetFitsOneTextureAndFramesDoNotOverlap) {
    const engine::SpriteFrame* first = engine::SpriteFrameCache::get().findSpriteFrame("tabSquare.png");
    ASSERT_NE(first, nullptr);
    const engine::Texture* texture = first->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_LE(texture->getPixelsWide(), 4096);
    EXPECT_LE(texture->getPixelsHigh(), 4096);
    std::vector<engine::Rect> rects;
    for (const char* name : kGameFrames) {
        const engine::SpriteFrame* frame = engine::SpriteFrameCache::get().findSpriteFrame(name);
        ASSERT_NE(frame, nullptr) << name;
        EXPECT_EQ(frame->getTexture(), texture) << name << " is on another texture";
        rects.push_back(frame->getRect());
    }
    // Starting j at i + 1 tests each pair once and no frame against itself. rects[i] belongs to
    // kGameFrames[i] because the loop above pushes in list order and leaves the test on a missing
    // frame.
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const engine::Rect& a = rects[i];
            const engine::Rect& b = rects[j];
            // Two rectangles are apart when one ends at or before the start of the other on either
            // axis. The comparison allows touching: a frame spanning x 0 to 10 and another
            // starting at x 10 pass.
            const bool apart = a.getMaxX() <= b.getMinX() || b.getMaxX() <= a.getMinX() ||
                               a.getMaxY() <= b.getMinY() || b.getMaxY() <= a.getMinY();
            EXPECT_TRUE(apart) << kGameFrames[i] << " overlaps " << kGameFrames[j];
        }
}

// Counts the texels with alpha above 40 inside each frame's rectangle; a single one is enough to
// pass.
TEST_F(GeneratedAssets, FramesAreNotBlank) {
    // A frame that packs to the wrong place, or is drawn empty, shows nothing in the game.
    for (const char* name : kGameFrames) {
        const engine::SpriteFrame* frame = engine::SpriteFrameCache::get().findSpriteFrame(name);
        ASSERT_NE(frame, nullptr);
        const engine::Texture* t = frame->getTexture();
        const engine::Rect r = frame->getRect();
        int opaque = 0;
        // The maximum edges are exclusive: a frame at x 8 of width 20 reads columns 8 to 27.
        // Texels are four bytes each, row after row, with alpha last, so in a texture 64 wide the
        // alpha of (8, 4) is at (4 * 64 + 8) * 4 + 3 = 1059.
        for (int y = static_cast<int>(r.getMinY()); y < static_cast<int>(r.getMaxY()); ++y)
            for (int x = static_cast<int>(r.getMinX()); x < static_cast<int>(r.getMaxX()); ++x)
                opaque += t->getPixels()[(static_cast<size_t>(y) * t->getPixelsWide() + x) * 4 + 3] > 40;
        EXPECT_GT(opaque, 0) << name;
    }
}

// Compares the sizes directly, then performs the swap on a real sprite, whose bounding box depends
// on both frame size and scale.
TEST_F(GeneratedAssets, EveryBackgroundHasTheSizeOfBg11) {
    const engine::SpriteFrame* bg11 = engine::SpriteFrameCache::get().getSpriteFrameByName("bg11.png");
    ASSERT_NE(bg11, nullptr);
    for (const char* name : kBackgrounds) {
        const engine::SpriteFrame* frame = engine::SpriteFrameCache::get().getSpriteFrameByName(name);
        ASSERT_NE(frame, nullptr) << name;
        EXPECT_EQ(frame->getOriginalSize(), bg11->getOriginalSize()) << name;
    }
    // The play scene swaps a background tile's frame keeping its scale: the size must not move.
    auto tile = engine::Sprite::createWithSpriteFrameName("bg11.png");
    // With a scale other than 1, a swap that reset the scale would change the box and be noticed.
    tile->setScale(0.37f);
    const engine::Rect before = tile->getBoundingBox();
    tile->setSpriteFrame("bgPanic.png");
    EXPECT_EQ(tile->getBoundingBox(), before);
}

TEST_F(GeneratedAssets, SquaresAndTabsShareOneHeight) {
    // Number squares sit on level tabs at the tab's scale, so their heights must agree.
    const float square =
        engine::SpriteFrameCache::get().findSpriteFrame("tabSquare.png")->getOriginalSize().height;
    // Widths are free to differ; only the heights are held to that of tabSquare.png, shadows
    // included.
    for (const char* name : {"tabRectangle.png", "tabRectangleLong.png", "tabRectangleSmall.png",
                             "tabRectangleShadow.png", "tabSquareShadow.png"})
        EXPECT_EQ(engine::SpriteFrameCache::get().findSpriteFrame(name)->getOriginalSize().height, square)
            << name;
}

// Holds what the font test needs from a text .fnt file. The defaults are also the result for a
// file that cannot be read.
struct FontFile {
    int lineHeight = 0;
    std::string page;
    int scaleW = 0, scaleH = 0;
    std::set<int> chars;
};

// Picks each line's kind by its first word and gathers the character ids in a set, so a repeated
// id counts once. std::stoi throws on empty text, so the numeric keys read here must be present on
// their lines.
FontFile readFont(const std::string& name) {
    FontFile font;
    std::optional<std::string> text = engine::FileUtils::get().getContents(name);
    if (!text) return font;
    std::istringstream in(*text);
    std::string line;
    // Returns the text after a key, or an empty string if the key is absent. The space put before
    // the key stops it from matching the tail of a longer one. For the line char id=65 x=2 and the
    // key id, the match is at 4, start is 4 + 2 + 2 = 8, and the value 65 ends at the next space.
    auto value = [](const std::string& l, const std::string& key) -> std::string {
        const size_t at = l.find(" " + key + "=");
        if (at == std::string::npos) return {};
        size_t start = at + key.size() + 2;
        // A quoted value runs to its closing quote, so it may contain spaces.
        if (l[start] == '"') return l.substr(start + 1, l.find('"', start + 1) - start - 1);
        // For the last value on a line find returns npos, and the huge length makes substr take
        // the rest of the line.
        return l.substr(start, l.find(' ', start) - start);
    };
    while (std::getline(in, line)) {
        // rfind from position 0 can match only at the start of the line, which makes it a prefix
        // test. The space after each word matters: without it a chars line would be read as a char
        // line.
        if (line.rfind("common ", 0) == 0) {
            font.lineHeight = std::stoi(value(line, "lineHeight"));
            font.scaleW = std::stoi(value(line, "scaleW"));
            font.scaleH = std::stoi(value(line, "scaleH"));
        } else if (line.rfind("page ", 0) == 0) {
            font.page = value(line, "file");
        } else if (line.rfind("char ", 0) == 0) {
            font.chars.insert(std::stoi(value(line, "id")));
        }
    }
    return font;
}

// The ranges skip 127 to 160, which are control codes and the no-break space. The four codes
// listed apart lie beyond Latin-1 and need their own check.
TEST_F(GeneratedAssets, BitmapFontsCoverLatinAndMatchTheirPages) {
    for (const char* name : {"11FontShadow.fnt", "11FontNoShadow.fnt"}) {
        const FontFile font = readFont(name);
        // Fatal, so that an unreadable font, whose line height stays 0, stops here instead of
        // reporting every character as lacking.
        ASSERT_GT(font.lineHeight, 80) << name;
        for (int c = 32; c <= 126; ++c)
            EXPECT_TRUE(font.chars.count(c)) << name << " lacks " << c;
        for (int c = 161; c <= 255; ++c)
            EXPECT_TRUE(font.chars.count(c)) << name << " lacks " << c;
        for (int c : {0x152, 0x153, 0x178, 0x20AC})
            EXPECT_TRUE(font.chars.count(c)) << name << " lacks " << c;
        // The image name comes from the font's own page line, so this ties the two files together:
        // the page must load and have the size the font declares.
        engine::Texture* page = engine::TextureCache::get().addImage(font.page);
        ASSERT_NE(page, nullptr) << font.page;
        EXPECT_EQ(page->getPixelsWide(), font.scaleW);
        EXPECT_EQ(page->getPixelsHigh(), font.scaleH);
    }
    EXPECT_EQ(engine::missingAssetCount(), 0);
}

TEST_F(GeneratedAssets, LanguageFontsAreInTheFontsFolder) {
    for (const char* name :
         {"DroidSansFallback.ttf", "MTLmr3m.ttf", "UnDotumBold.ttf", "DejaVuSans-Bold.ttf"})
        EXPECT_TRUE(engine::FileUtils::get().isFileExist(name)) << name;
}

} // namespace
