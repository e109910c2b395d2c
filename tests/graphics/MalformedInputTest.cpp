// Sprite sheets and PNG files are outside input: broken ones are refused with a log line naming
// them, and nothing is read past the end of what was given.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/FileUtils.h"
#include "engine/graphics/PlistReader.h"
#include "engine/graphics/PngImage.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/graphics/TextureCache.h"
#include "graphics/GraphicsTestSupport.h"

namespace {

// Feeds damaged sprite sheets and PNG bytes to the engine's loaders and checks that each refusal
// comes back as a false or null result. The sheet tests start from this well-formed text, break
// one spot with replaced(), and load the result together with an in-memory texture, so the sheet's
// t.png need not exist on disk. The frame cache, texture cache, search paths and missing-asset
// count are process-wide, so tests clear what they rely on before loading. The PNG tests do the
// same with encoded images, cut or patched at fixed byte offsets. RefusalNamesTheLine depends on
// the line layout of this text.
const std::string kGoodSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- a comment -->
<plist version="1.0">
  <dict>
    <key>frames</key>
    <dict>
      <key>a.png</key>
      <dict>
        <key>frame</key> <string> {{0, 0}, {4, 2}} </string>
        <key>offset</key><string>{0,0}</string>
        <key>rotated</key><false/>
        <key>sourceSize</key><string>{4,2}</string>
      </dict>
      <key>b&amp;c.png</key>
      <dict>
        <key>textureRect</key><string>{{4,0},{2,8}}</string>
        <key>textureRotated</key><true/>
        <key>spriteSourceSize</key><string>{2,8}</string>
      </dict>
    </dict>
    <key>metadata</key>
    <dict><key>format</key><integer>2</integer><key>textureFileName</key><string>t.png</string></dict>
  </dict>
</plist>
)";

// The 16 x 16 size is the bound the frame tests count on: a frame reaching past texel 16 on either
// axis must be skipped. Four bytes a pixel makes 1024 bytes.
std::shared_ptr<engine::Texture> smallTexture() {
    return std::make_shared<engine::Texture>("t.png", 16, 16, std::vector<uint8_t>(16 * 16 * 4, 0));
}

// Holds no state of its own; it resets the shared frame cache and missing-asset count before each
// test. Frames a test loads stay in the cache until the next reset, so a test that loads twice has
// to clear in between.
class MalformedInput : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SpriteFrameCache::get().removeSpriteFrames();
        engine::resetMissingAssets();
    }
};

// The two entries spell their fields differently: frame, offset, rotated and sourceSize for a.png,
// and textureRect, textureRotated and spriteSourceSize for the other. This is also the control for
// the broken cases, showing that the unedited text loads.
TEST_F(MalformedInput, AWellFormedSheetLoadsBothLayouts) {
    ASSERT_TRUE(
        engine::SpriteFrameCache::get().addSpriteFramesWithData(kGoodSheet, "good.plist", smallTexture()));
    const engine::SpriteFrame* a = engine::SpriteFrameCache::get().findSpriteFrame("a.png");
    // The sheet writes this name as b&amp;c.png, so finding it under a plain ampersand shows that
    // entities in keys are decoded.
    const engine::SpriteFrame* b = engine::SpriteFrameCache::get().findSpriteFrame("b&c.png");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getRect(), engine::Rect(0, 0, 4, 2));
    EXPECT_TRUE(b->isRotated());
    EXPECT_EQ(b->getOriginalSize(), engine::Size(2, 8));
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST_F(MalformedInput, BrokenSheetsAreRefusedWhole) {
    // Ten thousand open tags, 70,000 characters with no closing one. A reader that recursed for
    // each level without a limit could run out of stack here rather than return false.
    std::string deep;
    for (int i = 0; i < 10000; ++i)
        deep += "<array>";
    struct Case {
        const char* what;
        std::string text;
    };
    // Some cuts are chosen by searching the text: the one inside a tag ends in "<ke", and the one
    // at the last "</plist>" leaves all the frames complete with just the root element open. The
    // binary case passes its length, 14, because it contains a zero byte that would otherwise end
    // the string early.
    const Case cases[] = {
        {"empty", ""},
        {"only white space", "  \n\t "},
        {"truncated half way", kGoodSheet.substr(0, kGoodSheet.size() / 2)},
        {"truncated inside a tag", kGoodSheet.substr(0, kGoodSheet.find("<key>frame</key>") + 3)},
        {"truncated after the last dict", kGoodSheet.substr(0, kGoodSheet.rfind("</plist>"))},
        {"unclosed comment", "<!-- never ends <plist><dict/></plist>"},
        {"key without a value",
         replaced(kGoodSheet, "<key>offset</key><string>{0,0}</string>", "<key>offset</key>")},
        {"mismatched closing tag", replaced(kGoodSheet, "</string>", "</integer>")},
        {"unknown element", replaced(kGoodSheet, "<false/>", "<maybe/>")},
        {"unknown entity", replaced(kGoodSheet, "b&amp;c.png", "b&bogus;c.png")},
        {"rect with a missing number", replaced(kGoodSheet, "{{0, 0}, {4, 2}}", "{{0, }, {4, 2}}")},
        {"rect with text", replaced(kGoodSheet, "{{0, 0}, {4, 2}}", "{{0, 0}, {four, 2}}")},
        {"rect not closed", replaced(kGoodSheet, "{{0, 0}, {4, 2}}", "{{0, 0}, {4, 2}")},
        {"rect with nan", replaced(kGoodSheet, "{{0, 0}, {4, 2}}", "{{nan, 0}, {4, 2}}")},
        {"rect with a huge number", replaced(kGoodSheet, "{{0, 0}, {4, 2}}", "{{0, 0}, {1e40, 2}}")},
        {"negative size", replaced(kGoodSheet, "{{0, 0}, {4, 2}}", "{{0, 0}, {-4, 2}}")},
        {"frame is not a dict",
         replaced(kGoodSheet, "<key>a.png</key>", "<key>x.png</key><string>x</string><key>a.png</key>")},
        {"no frames dictionary", replaced(kGoodSheet, "<key>frames</key>", "<key>images</key>")},
        {"malformed integer", replaced(kGoodSheet, "<integer>2</integer>", "<integer>2x</integer>")},
        {"text after the document", kGoodSheet + "<dict/>"},
        {"nesting without end", "<plist>" + deep},
        {"binary bytes", std::string("bplist00\xd1\x01\x02\x00\xff\xfe", 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh catcher for each case, so a line logged for an earlier one cannot satisfy the
        // check below.
        graphics_test::LogCatcher log;
        EXPECT_FALSE(
            engine::SpriteFrameCache::get().addSpriteFramesWithData(c.text, "broken.plist", smallTexture()));
        // Nothing clears the cache between cases, so a frame leaked by one would make the later
        // ones fail as well; look at the first failure.
        EXPECT_EQ(engine::SpriteFrameCache::get().size(), 0u);
        EXPECT_TRUE(log.contains("broken.plist")) << log.all();
    }
}

TEST_F(MalformedInput, RefusalNamesTheLine) {
    graphics_test::LogCatcher log;
    const std::string text = replaced(kGoodSheet, "<false/>", "<maybe/>");
    EXPECT_FALSE(
        engine::SpriteFrameCache::get().addSpriteFramesWithData(text, "sheet.plist", smallTexture()));
    EXPECT_TRUE(log.contains("sheet.plist: line 11")) << log.all();
}

TEST_F(MalformedInput, FrameOutsideItsTextureIsSkippedAlone) {
    graphics_test::LogCatcher log;
    // The frame now spans x from 14 to 18 on a texture 16 wide. The load still succeeds, since the
    // other frame is good.
    const std::string text = replaced(kGoodSheet, "{{0, 0}, {4, 2}}", "{{14, 0}, {4, 2}}");
    EXPECT_TRUE(engine::SpriteFrameCache::get().addSpriteFramesWithData(text, "sheet.plist", smallTexture()));
    EXPECT_EQ(engine::SpriteFrameCache::get().findSpriteFrame("a.png"), nullptr);
    EXPECT_NE(engine::SpriteFrameCache::get().findSpriteFrame("b&c.png"), nullptr);
    EXPECT_TRUE(log.contains("a.png")) << log.all();
    // A rotated frame occupies its height across: 8 texels wide from x = 10 leaves the texture.
    const std::string turned = replaced(kGoodSheet, "{{4,0},{2,8}}", "{{10,0},{2,8}}");
    // Without this the b&c.png loaded above would still be found, and the check below would fail
    // whatever the second load did. Unrotated, the moved frame would end at 10 + 2 = 12 and fit;
    // turned, it ends at 10 + 8 = 18.
    engine::SpriteFrameCache::get().removeSpriteFrames();
    EXPECT_TRUE(
        engine::SpriteFrameCache::get().addSpriteFramesWithData(turned, "sheet.plist", smallTexture()));
    EXPECT_EQ(engine::SpriteFrameCache::get().findSpriteFrame("b&c.png"), nullptr);
}

// The layout with numbers under their own keys. The list reader takes any finite double, so a
// value may still overflow a float; a frame must then be refused, never given an infinite offset
// or size (found by fuzzing).
TEST_F(MalformedInput, NumberLayoutRefusesValuesAFloatCannotHold) {
    // The unedited sheet must load first, which shows that the refusals below come from the edited
    // value. Its original width of -6 is read as 6, so a negative sign there is accepted and
    // dropped.
    const std::string sheet = R"(<plist><dict><key>frames</key><dict><key>n.png</key><dict>
        <key>x</key><integer>1</integer><key>y</key><integer>2</integer>
        <key>width</key><real>3.5</real><key>height</key><integer>4</integer>
        <key>offsetX</key><real>-0.5</real><key>offsetY</key><real>1</real>
        <key>originalWidth</key><integer>-6</integer><key>originalHeight</key><integer>8</integer>
        </dict></dict></dict></plist>)";
    ASSERT_TRUE(
        engine::SpriteFrameCache::get().addSpriteFramesWithData(sheet, "numbers.plist", smallTexture()));
    const engine::SpriteFrame* frame = engine::SpriteFrameCache::get().findSpriteFrame("n.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getRect(), engine::Rect(1, 2, 3.5f, 4));
    EXPECT_EQ(frame->getOffset(), engine::Vec2(-0.5f, 1));
    EXPECT_EQ(frame->getOriginalSize(), engine::Size(6, 8));

    // Each pattern has to occur once in the sheet, or the edit would land on a different field
    // from the one named beside it. For example, -4e44 is an ordinary double, but the largest
    // float is about 3.4e38, so narrowing it would give minus infinity.
    const std::pair<const char*, const char*> cases[] = {
        {"<real>-0.5</real>", "<real>-4e44</real>"},     // offsetX
        {"<real>1</real>", "<real>1e39</real>"},         // offsetY
        {"<integer>-6</integer>", "<real>-1e39</real>"}, // originalWidth
        {"<integer>8</integer>", "<string>8</string>"},  // originalHeight, not a number
        {"<real>3.5</real>", "<real>3.5e38</real>"},     // width: fits a float, leaves the texture
    };
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE(to);
        // The good n.png from the load above has to go first, or the lookup would find it and hide
        // a refusal.
        engine::SpriteFrameCache::get().removeSpriteFrames();
        graphics_test::LogCatcher log;
        // The call's result is not checked; what counts is that the frame is absent and the log
        // names it.
        engine::SpriteFrameCache::get().addSpriteFramesWithData(replaced(sheet, from, to), "numbers.plist",
                                                                smallTexture());
        EXPECT_EQ(engine::SpriteFrameCache::get().findSpriteFrame("n.png"), nullptr);
        EXPECT_TRUE(log.contains("n.png")) << log.all();
    }
}

// SetUp has set the count to zero, so the 1 comes from this lookup alone. The resource root and
// search paths set here stay in force for later tests in the same process.
TEST_F(MalformedInput, MissingSheetIsCountedAsAMissingAsset) {
    graphics_test::useGeneratedAssets();
    EXPECT_FALSE(engine::SpriteFrameCache::get().addSpriteFramesWithFile("absent.plist"));
    EXPECT_EQ(engine::missingAssetCount(), 1);
}

// White space around the braces is accepted, but other trailing text, a missing or extra number, a
// missing comma and infinity are not. Exact comparison works because 1.5, -2 and 3 have exact
// float values.
TEST(PlistGeometry, PointsAndRects) {
    float x = 0, y = 0, w = 0, h = 0;
    EXPECT_TRUE(engine::parsePlistPoint(" {1.5,-2} ", x, y));
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, -2.0f);
    EXPECT_TRUE(engine::parsePlistRect("{{1,2},{3,4}}", x, y, w, h));
    EXPECT_EQ(w, 3.0f);
    for (const char* bad : {"", "{", "{1}", "{1,2", "{1,2}}", "{1,,2}", "1,2", "{1 2}", "{inf,1}", "{1,2}x"})
        EXPECT_FALSE(engine::parsePlistPoint(bad, x, y)) << bad;
    for (const char* bad : {"", "{1,2}", "{{1,2},{3,4}", "{{1,2},{3,4}}x", "{{1,2}{3,4}}", "{{1,2},{3}}",
                            "{{1,2},{3,4},{5,6}}"})
        EXPECT_FALSE(engine::parsePlistRect(bad, x, y, w, h)) << bad;
}

// --- PNG --------------------------------------------------------------------------------------

TEST(PngDecode, DecodesEveryLayoutToRgba) {
    // sample is the raw byte the rows are filled with, or the palette entry's colour; r, g, b and
    // a are what a decoded pixel must hold. Layouts without alpha expect 255. For 1-bit grey, 0xFF
    // sets every bit, so each pixel is 1 and scales up to 255.
    struct Case {
        const char* what;
        graphics_test::PngLayout layout;
        uint8_t sample;
        uint8_t r, g, b, a;
    };
    const Case cases[] = {
        {"rgba 8", {3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, false}, 200, 200, 200, 200, 200},
        {"rgb 8", {3, 2, PNG_COLOR_TYPE_RGB, 8, false}, 90, 90, 90, 90, 255},
        {"grey 8", {5, 1, PNG_COLOR_TYPE_GRAY, 8, false}, 40, 40, 40, 40, 255},
        {"grey+alpha 8", {2, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false}, 128, 128, 128, 128, 128},
        {"grey 1", {9, 3, PNG_COLOR_TYPE_GRAY, 1, false}, 0xFF, 255, 255, 255, 255},
        {"rgba 16", {2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 16, false}, 0xFF, 255, 255, 255, 255},
        {"palette", {4, 4, PNG_COLOR_TYPE_PALETTE, 8, false}, 77, 77, 77, 77, 255},
        {"interlaced", {17, 13, PNG_COLOR_TYPE_RGB_ALPHA, 8, true}, 10, 10, 10, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = graphics_test::encodePng(c.layout, c.sample);
        ASSERT_FALSE(bytes.empty());
        engine::DecodedImage image;
        ASSERT_TRUE(engine::decodePng(bytes, "ok.png", image));
        EXPECT_EQ(image.width, c.layout.width);
        EXPECT_EQ(image.height, c.layout.height);
        ASSERT_EQ(image.rgba.size(), static_cast<size_t>(c.layout.width * c.layout.height * 4));
        // The image is one flat colour, so the last pixel stands for the rest and also shows that
        // decoding reached the end. For 3 x 2 pixels there are 24 bytes and the last pixel starts
        // at 20.
        const size_t last = image.rgba.size() - 4;
        EXPECT_EQ(image.rgba[last], c.r);
        EXPECT_EQ(image.rgba[last + 1], c.g);
        EXPECT_EQ(image.rgba[last + 2], c.b);
        EXPECT_EQ(image.rgba[last + 3], c.a);
    }
}

TEST(PngDecode, BrokenFilesAreRefused) {
    const std::string good = graphics_test::encodePng({32, 32, PNG_COLOR_TYPE_RGB_ALPHA, 8, false}, 7);
    // Keeps the fixed offsets below meaningful: the cuts at 20 and 33 fall inside the file, and
    // the byte 20 from the end lies past the 33 bytes of signature and header.
    ASSERT_GT(good.size(), 60u);
    std::string corruptData = good;
    corruptData[corruptData.size() - 20] ^= 0x5A; // inside the image data or its checksum
    std::string corruptHeader = good;
    // Byte 18 is the second lowest of the big-endian width, so 32 becomes 288. That is a plausible
    // size, which leaves the stale checksum to give the damage away.
    corruptHeader[18] ^= 0x01; // the width, without fixing the checksum
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The end chunk is 12 bytes long, so cutting 12 removes exactly that. withHeaderSize mends the
    // checksum, so those cases get as far as the size itself: 8193 rows are too many, while 4000
    // are refused because the data holds just 32.
    const Case cases[] = {
        {"empty", ""},
        {"signature only", good.substr(0, 8)},
        {"cut inside the header", good.substr(0, 20)},
        {"cut after the header", good.substr(0, 33)},
        {"cut half way", good.substr(0, good.size() / 2)},
        {"cut before the end chunk", good.substr(0, good.size() - 12)},
        {"corrupt image data", corruptData},
        {"corrupt header checksum", corruptHeader},
        {"zero width", graphics_test::withHeaderSize(good, 0, 32)},
        {"too wide", graphics_test::withHeaderSize(good, 100000, 1)},
        {"too tall", graphics_test::withHeaderSize(good, 1, 8193)},
        {"huge both ways", graphics_test::withHeaderSize(good, 0x7FFFFFFF, 0x7FFFFFFF)},
        {"claims more rows than it holds", graphics_test::withHeaderSize(good, 32, 4000)},
        {"not a png", "GIF89a this is something else entirely"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        graphics_test::LogCatcher log;
        engine::DecodedImage image;
        EXPECT_FALSE(engine::decodePng(c.bytes, "broken.png", image));
        // A file cut half way may already have yielded some rows; a refusal must not hand them
        // out.
        EXPECT_TRUE(image.rgba.empty());
        EXPECT_TRUE(log.contains("broken.png")) << log.all();
    }
}

TEST(TextureCacheFiles, BrokenOrMissingTexturesYieldNullAndAreCounted) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(NUMBREL_TEST_BINARY_DIR) / "graphics-test-textures";
    fs::create_directories(root / "common");
    const std::string good = graphics_test::encodePng({6, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, false}, 255);
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the cache reads it.
    std::ofstream(root / "common" / "good.png", std::ios::binary) << good;
    std::ofstream(root / "common" / "cut.png", std::ios::binary) << good.substr(0, good.size() / 2);
    std::ofstream(root / "common" / "atlas.png", std::ios::binary) << good;
    engine::FileUtils::get().setResourceRoot(root.string());
    engine::FileUtils::get().setSearchPaths({"common"});
    // Textures are cached by name, so one left by an earlier test could be returned in place of
    // the files just written.
    engine::TextureCache::get().removeAllTextures();
    engine::resetMissingAssets();

    engine::Texture* texture = engine::TextureCache::get().addImage("good.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 6);
    EXPECT_EQ(engine::TextureCache::get().addImage("good.png"), texture); // loaded once
    // A compressed-atlas name finds the PNG of the same stem.
    EXPECT_NE(engine::TextureCache::get().addImage("atlas.pvr.ccz"), nullptr);
    // The atlas request counts as found although no atlas.pvr.ccz was written: falling back to the
    // PNG is not a missing asset.
    EXPECT_EQ(engine::missingAssetCount(), 0);

    graphics_test::LogCatcher log;
    EXPECT_EQ(engine::TextureCache::get().addImage("cut.png"), nullptr);
    EXPECT_TRUE(log.contains("cut.png")) << log.all();
    EXPECT_EQ(engine::TextureCache::get().addImage("cut.png"), nullptr);
    EXPECT_EQ(engine::TextureCache::get().addImage("absent.png"), nullptr);
    // Failures are not remembered: cut.png is counted on both requests and absent.png once, which
    // makes 3.
    EXPECT_EQ(engine::missingAssetCount(), 3);
    EXPECT_EQ(engine::TextureCache::get().getTextureForKey("absent.png"), nullptr);
    engine::TextureCache::get().removeAllTextures();
}

} // namespace
