// Textures loaded from PNG files take their size from the header and decode their pixels on first
// use. They must be indistinguishable from textures decoded at load: same size before decoding,
// same pixels after, and a damaged image found late draws nothing rather than anything else.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/DrawList.h"
#include "engine/core/FileUtils.h"
#include "engine/graphics/PngHeader.h"
#include "engine/graphics/PngImage.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/graphics/TextureCache.h"
#include "graphics/GraphicsTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Where the first chunk after IHDR starts: signature (8) + IHDR length, type, body, CRC (25).
constexpr size_t kAfterHeader = 33;

uint32_t readBigEndian(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// Offset of the first chunk of this type, or npos.
size_t findChunk(const std::string& png, const char* type) {
    size_t at = 8;
    while (at + 12 <= png.size()) {
        if (png.compare(at + 4, 4, type) == 0) return at;
        at += 12 + readBigEndian(png, at);
    }
    return std::string::npos;
}

std::string chunk(const std::string& type, const std::string& body) {
    std::string out(4, '\0');
    graphics_test::putBigEndian(out, 0, static_cast<uint32_t>(body.size()));
    out += type + body + std::string(4, '\0');
    graphics_test::putBigEndian(out, out.size() - 4, graphics_test::crc32(out, 4, 4 + body.size()));
    return out;
}

// A PNG whose image data is damaged with every checksum put right, so only inflating the
// stream can tell: the zlib header no longer names deflate.
std::string withBrokenImageStream(std::string png) {
    const size_t idat = findChunk(png, "IDAT");
    if (idat == std::string::npos) return {};
    const uint32_t length = readBigEndian(png, idat);
    png[idat + 8] = static_cast<char>(0xFF);
    png[idat + 9] = static_cast<char>(0xFF);
    graphics_test::putBigEndian(png, idat + 8 + length, graphics_test::crc32(png, idat + 4, 4 + length));
    return png;
}

class LazyTexture : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder a process: ctest runs these tests side by side.
        root_ = fs::path(NUMBREL_TEST_BINARY_DIR) / ("graphics-test-lazy-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "common");
        engine::FileUtils::get().setResourceRoot(root_.string());
        engine::FileUtils::get().setSearchPaths({"common"});
        engine::TextureCache::get().removeAllTextures();
        engine::SpriteFrameCache::get().removeSpriteFrames();
        engine::resetMissingAssets();
    }
    void TearDown() override {
        engine::TextureCache::get().removeAllTextures();
        engine::SpriteFrameCache::get().removeSpriteFrames();
        fs::remove_all(root_);
    }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(root_ / "common" / name, std::ios::binary) << bytes;
    }

    fs::path root_;
};

TEST_F(LazyTexture, SizeFirstThenTheDecodersPixels) {
    struct Case {
        const char* what;
        graphics_test::PngLayout layout;
        uint8_t sample;
    };
    const Case cases[] = {
        {"rgba 8", {3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, false}, 200},
        {"rgb 8", {7, 5, PNG_COLOR_TYPE_RGB, 8, false}, 90},
        {"grey 1", {9, 3, PNG_COLOR_TYPE_GRAY, 1, false}, 0xFF},
        {"grey+alpha 16", {2, 6, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false}, 0x80},
        {"palette", {4, 4, PNG_COLOR_TYPE_PALETTE, 8, false}, 77},
        {"interlaced", {17, 13, PNG_COLOR_TYPE_RGB_ALPHA, 8, true}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = graphics_test::encodePng(c.layout, c.sample);
        engine::DecodedImage eager;
        ASSERT_TRUE(engine::decodePng(bytes, "eager.png", eager));
        write("lazy.png", bytes);
        engine::TextureCache::get().removeAllTextures();

        engine::Texture* texture = engine::TextureCache::get().addImage("lazy.png");
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->isDecodePending());
        EXPECT_EQ(texture->getPixelsWide(), c.layout.width);
        EXPECT_EQ(texture->getPixelsHigh(), c.layout.height);
        const uint32_t generation = texture->getGeneration();

        EXPECT_EQ(texture->getPixels(), eager.rgba);
        EXPECT_FALSE(texture->isDecodePending());
        EXPECT_FALSE(texture->isBroken());
        // Decoding fills in what was always there: a renderer sees no change of generation.
        EXPECT_EQ(texture->getGeneration(), generation);
        EXPECT_EQ(&texture->getPixels(), &texture->getPixels());
    }
    EXPECT_EQ(engine::missingAssetCount(), 0);
}

TEST_F(LazyTexture, HeaderRefusesWhatTheDecoderRefusesAtLoad) {
    const std::string good = graphics_test::encodePng({32, 32, PNG_COLOR_TYPE_RGB_ALPHA, 8, false}, 7);
    std::string badChecksum = good;
    badChecksum[18] ^= 0x01; // the width, without fixing the checksum
    std::string badDepth = good;
    badDepth[24] = 3; // RGBA at 3 bits
    graphics_test::putBigEndian(badDepth, 29, graphics_test::crc32(badDepth, 12, 17));
    std::string badInterlace = good;
    badInterlace[28] = 2;
    graphics_test::putBigEndian(badInterlace, 29, graphics_test::crc32(badInterlace, 12, 17));
    const std::string headerThenEnd = good.substr(0, kAfterHeader) + chunk("IEND", "");
    const std::string textFirst = good.substr(0, 8) + chunk("tEXt", "a\0b") + good.substr(8);
    // A chunk libpng does not know, before the header: libpng skips it, the reader does not
    // (found by the fuzzer; decoding now refuses it too).
    const std::string unknownFirst = good.substr(0, 8) + chunk("tSRN", "\x01\x01") + good.substr(8);
    std::string hugeChunk = good;
    graphics_test::putBigEndian(hugeChunk, kAfterHeader, 0x80000000u);
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "not a PNG file"},
        {"not a png", "GIF89a this is something else entirely", "not a PNG file"},
        {"signature only", good.substr(0, 8), "truncated"},
        {"cut inside the header", good.substr(0, 20), "truncated"},
        {"cut after the header", good.substr(0, kAfterHeader), "truncated"},
        {"cut half way", good.substr(0, good.size() / 2), "truncated"},
        {"cut inside the end chunk", good.substr(0, good.size() - 2), "truncated"},
        {"header checksum", badChecksum, "checksum"},
        {"zero width", graphics_test::withHeaderSize(good, 0, 32), "dimensions"},
        {"too tall", graphics_test::withHeaderSize(good, 1, 8193), "dimensions"},
        {"huge both ways", graphics_test::withHeaderSize(good, 0x7FFFFFFF, 0x7FFFFFFF), "dimensions"},
        {"bit depth", badDepth, "bit depth"},
        {"interlace method", badInterlace, "interlace"},
        {"no image data", headerThenEnd, "no image data"},
        {"header not first", textFirst, "not first"},
        {"unknown chunk before the header", unknownFirst, "not first"},
        {"chunk length past 31 bits", hugeChunk, "length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        graphics_test::LogCatcher log;
        engine::PngHeader header;
        EXPECT_FALSE(engine::readPngHeader(c.bytes, "broken.png", header));
        EXPECT_TRUE(log.contains("broken.png")) << log.all();
        EXPECT_TRUE(log.contains(c.reason)) << log.all();
        engine::DecodedImage image;
        EXPECT_FALSE(engine::decodePng(c.bytes, "broken.png", image)) << "the decoder takes it";

        write("broken.png", c.bytes);
        engine::TextureCache::get().removeAllTextures();
        engine::resetMissingAssets();
        EXPECT_EQ(engine::TextureCache::get().addImage("broken.png"), nullptr);
        EXPECT_EQ(engine::missingAssetCount(), 1);
    }
}

TEST_F(LazyTexture, HeaderNeverRefusesAFileTheDecoderTakes) {
    // Every cut and many one-byte changes of a small file, with the header's checksum left as
    // it falls and put right: where the header says no, decoding must say no too, and where
    // both say yes they agree on the size.
    const std::string good = graphics_test::encodePng({5, 3, PNG_COLOR_TYPE_RGB, 8, false}, 33);
    std::vector<std::string> variants;
    for (size_t cut = 0; cut < good.size(); ++cut)
        variants.push_back(good.substr(0, cut));
    for (size_t at = 8; at < good.size(); ++at)
        for (uint8_t flip : {0x01, 0x10, 0x80, 0xFF}) {
            std::string changed = good;
            changed[at] = static_cast<char>(changed[at] ^ flip);
            variants.push_back(changed);
            if (at < kAfterHeader) {
                graphics_test::putBigEndian(changed, 29, graphics_test::crc32(changed, 12, 17));
                variants.push_back(changed);
            }
        }
    // Files the decoder takes whole: ancillary chunks it knows, does not know, or finds damaged
    // (only lost information), and bytes after the end chunk.
    const std::string head = good.substr(0, kAfterHeader), rest = good.substr(kAfterHeader);
    std::string damagedText = chunk("tEXt", std::string("Title\0x", 7));
    damagedText[damagedText.size() - 1] ^= 0x01;
    const std::string takenWhole[] = {
        head + chunk("tEXt", std::string("Title\0numbers", 13)) + rest,
        head + chunk("zzZz", "private") + rest,
        head + damagedText + rest,
        good + "trailing bytes after the end chunk",
    };
    for (const std::string& bytes : takenWhole) {
        graphics_test::LogCatcher quiet;
        engine::DecodedImage image;
        ASSERT_TRUE(engine::decodePng(bytes, "whole.png", image)) << quiet.all();
        variants.push_back(bytes);
    }

    graphics_test::LogCatcher quiet;
    int refusedByHeader = 0;
    for (const std::string& bytes : variants) {
        engine::PngHeader header;
        engine::DecodedImage image;
        const bool headerTakes = engine::readPngHeader(bytes, "variant.png", header);
        const bool decoderTakes = engine::decodePng(bytes, "variant.png", image);
        if (!headerTakes) {
            ++refusedByHeader;
            EXPECT_FALSE(decoderTakes) << "refused a file the decoder takes, " << bytes.size() << " bytes";
        } else if (decoderTakes) {
            EXPECT_EQ(header.width, image.width);
            EXPECT_EQ(header.height, image.height);
        }
    }
    // Every cut at least is caught at load.
    EXPECT_GE(refusedByHeader, static_cast<int>(good.size()));
}

TEST_F(LazyTexture, DamageFoundOnFirstUseDrawsNothingAndIsCountedOnce) {
    const std::string good = graphics_test::encodePng({6, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, false}, 255);
    std::string badDataChecksum = good;
    badDataChecksum[findChunk(good, "IDAT") + 9] ^= 0x5A; // inside the image data, checksum left
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"image data checksum", badDataChecksum},
        {"image stream", withBrokenImageStream(good)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::DecodedImage image;
        {
            graphics_test::LogCatcher quiet;
            ASSERT_FALSE(engine::decodePng(c.bytes, "check.png", image)) << "the fixture is not broken";
        }
        write("late.png", c.bytes);
        engine::TextureCache::get().removeAllTextures();
        engine::resetMissingAssets();

        graphics_test::LogCatcher log;
        std::shared_ptr<engine::Texture> texture = engine::TextureCache::get().addImageShared("late.png");
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getPixelsWide(), 6);
        EXPECT_EQ(texture->getPixelsHigh(), 4);
        EXPECT_EQ(engine::missingAssetCount(), 0);
        EXPECT_TRUE(log.lines().empty()) << log.all();

        const std::vector<uint8_t>& pixels = texture->getPixels();
        ASSERT_EQ(pixels.size(), 6u * 4u * 4u);
        EXPECT_EQ(pixels, std::vector<uint8_t>(pixels.size(), 0)) << "not fully transparent";
        EXPECT_TRUE(texture->isBroken());
        EXPECT_TRUE(log.contains("late.png: PNG refused")) << log.all();
        EXPECT_TRUE(log.contains("cannot be decoded")) << log.all();
        EXPECT_EQ(engine::missingAssetCount(), 1);
        // The size laid out before stays; asking again neither decodes nor reports again.
        EXPECT_EQ(texture->getPixelsWide(), 6);
        const size_t lines = log.lines().size();
        texture->getPixels();
        EXPECT_EQ(engine::TextureCache::get().addImageShared("late.png"), texture);
        EXPECT_EQ(log.lines().size(), lines);
        EXPECT_EQ(engine::missingAssetCount(), 1);
    }
}

// A renderer takes a PNG texture's pixels for its upload; the texture then holds only its file
// and decodes it again, to the same pixels, if asked. What it could not decode again (pixels
// made in memory, the transparent stand-in of a damaged file) it hands over as a copy.
TEST_F(LazyTexture, PixelsTakenForAnUploadCanBeAskedForAgain) {
    const std::string bytes = graphics_test::encodePng({5, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, false}, 33);
    engine::DecodedImage eager;
    ASSERT_TRUE(engine::decodePng(bytes, "eager.png", eager));
    write("sheet.png", bytes);
    engine::Texture* texture = engine::TextureCache::get().addImage("sheet.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->takePixelsForUpload(), eager.rgba);
    EXPECT_TRUE(texture->isDecodePending()) << "the decoded copy is still held";
    EXPECT_EQ(texture->getPixels(), eager.rgba);

    engine::Texture inMemory("page", 2, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(inMemory.takePixelsForUpload(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(inMemory.isDecodePending());
    EXPECT_EQ(inMemory.getPixels(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    write("broken.png", withBrokenImageStream(bytes));
    engine::Texture* broken = engine::TextureCache::get().addImage("broken.png");
    ASSERT_NE(broken, nullptr);
    graphics_test::LogCatcher log;
    EXPECT_EQ(broken->takePixelsForUpload(), std::vector<uint8_t>(5 * 3 * 4, 0));
    const size_t lines = log.lines().size();
    EXPECT_EQ(broken->getPixels(), std::vector<uint8_t>(5 * 3 * 4, 0));
    EXPECT_EQ(log.lines().size(), lines) << "decoded again: " << log.all();
    EXPECT_EQ(engine::missingAssetCount(), 1);
}

// Decoding handed out ahead gives the pixels of a decoding on first use, whether the task ran
// before the pixels were asked for, never ran (the reader decodes itself and the late task does
// nothing), or ran on another thread meanwhile; a damaged file is found and counted once either way.
TEST_F(LazyTexture, DecodingAheadGivesTheSamePixelsWhenEverItRuns) {
    const std::string bytes = graphics_test::encodePng({9, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8, true}, 71);
    engine::DecodedImage eager;
    ASSERT_TRUE(engine::decodePng(bytes, "eager.png", eager));
    write("sheet.png", bytes);
    write("broken.png", withBrokenImageStream(bytes));
    enum class When { Before, Never, OnAThread };
    for (const When when : {When::Before, When::Never, When::OnAThread}) {
        SCOPED_TRACE(static_cast<int>(when));
        engine::TextureCache::get().removeAllTextures();
        engine::resetMissingAssets();
        std::vector<std::function<void()>> tasks;
        std::vector<std::thread> threads;
        engine::TextureCache::get().setDecodeRunner([&](std::function<void()> task) {
            if (when == When::OnAThread)
                threads.emplace_back(std::move(task));
            else
                tasks.push_back(std::move(task));
        });
        graphics_test::LogCatcher log;
        engine::Texture* texture = engine::TextureCache::get().addImage("sheet.png");
        engine::Texture* broken = engine::TextureCache::get().addImage("broken.png");
        engine::TextureCache::get().setDecodeRunner({});
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(broken, nullptr);
        EXPECT_EQ(texture->getPixelsWide(), 9);
        EXPECT_FALSE(texture->decodeAhead([](std::function<void()>) {})) << "handed out twice";
        if (when == When::Before) {
            for (auto& task : tasks)
                task();
            EXPECT_TRUE(texture->isDecodedAhead());
        }
        EXPECT_EQ(texture->getPixels(), eager.rgba);
        EXPECT_EQ(broken->getPixels(), std::vector<uint8_t>(9 * 7 * 4, 0));
        EXPECT_TRUE(broken->isBroken());
        for (auto& task : tasks)
            task(); // too late: changes nothing
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(texture->getPixels(), eager.rgba);
        EXPECT_EQ(engine::missingAssetCount(), 1);
        EXPECT_TRUE(log.contains("broken.png")) << log.all();
    }
    // Pixels in hand, or already with a renderer, are not decoded again ahead.
    engine::Texture inMemory("page", 1, 1, {1, 2, 3, 4});
    EXPECT_FALSE(inMemory.decodeAhead([](std::function<void()>) {}));
    engine::Texture* texture = engine::TextureCache::get().addImage("sheet.png");
    texture->takePixelsForUpload();
    texture->rendererHandle = 7;
    EXPECT_FALSE(texture->decodeAhead([](std::function<void()>) {}));
    texture->rendererHandle = 0;
}

TEST_F(LazyTexture, PremultipliedAheadForTheUploadStraightForAReader) {
    // Alpha 71 throughout: every colour channel changes when premultiplied.
    const std::string bytes = graphics_test::encodePng({6, 5, PNG_COLOR_TYPE_RGB_ALPHA, 8, false}, 71);
    engine::DecodedImage straight;
    ASSERT_TRUE(engine::decodePng(bytes, "straight.png", straight));
    std::vector<uint8_t> premultiplied = straight.rgba;
    engine::premultiplyAlpha(premultiplied.data(), premultiplied.size());
    ASSERT_NE(premultiplied, straight.rgba);
    write("sheet.png", bytes);
    // Who asks first after the decoding ahead ran: the upload, or a reader of the pixels.
    for (const bool uploadFirst : {true, false}) {
        SCOPED_TRACE(uploadFirst ? "upload first" : "reader first");
        engine::TextureCache::get().removeAllTextures();
        std::vector<std::function<void()>> tasks;
        engine::TextureCache::get().setDecodeRunner(
            [&](std::function<void()> task) { tasks.push_back(std::move(task)); }, /*premultiplied=*/true);
        engine::Texture* texture = engine::TextureCache::get().addImage("sheet.png");
        engine::TextureCache::get().setDecodeRunner({});
        ASSERT_NE(texture, nullptr);
        for (auto& task : tasks)
            task();
        if (!uploadFirst) {
            EXPECT_EQ(texture->getPixels(), straight.rgba) << "a reader never sees the upload's texels";
        }
        bool whiteAlpha = true, isPremultiplied = false;
        const std::vector<uint8_t> texels = texture->takeTexelsForUpload(whiteAlpha, isPremultiplied);
        EXPECT_FALSE(whiteAlpha);
        if (isPremultiplied)
            EXPECT_EQ(texels, premultiplied);
        else
            EXPECT_EQ(texels, straight.rgba);
        EXPECT_EQ(isPremultiplied, uploadFirst);
        EXPECT_EQ(texture->getPixels(), straight.rgba) << "decoded again, straight";
    }
}

TEST_F(LazyTexture, ReplacedPixelsWinOverPendingOnes) {
    // Damaged, so a decode would show up in the log and the missing-asset count.
    write("page.png",
          withBrokenImageStream(graphics_test::encodePng({4, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, false}, 9)));
    engine::Texture* texture = engine::TextureCache::get().addImage("page.png");
    ASSERT_NE(texture, nullptr);
    const uint32_t generation = texture->getGeneration();
    graphics_test::LogCatcher log;
    texture->replacePixels(2, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_FALSE(texture->isDecodePending());
    EXPECT_EQ(texture->getPixels(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(texture->getPixelsWide(), 2);
    EXPECT_GT(texture->getGeneration(), generation);
    EXPECT_FALSE(texture->isBroken());
    EXPECT_TRUE(log.lines().empty()) << log.all();
    EXPECT_EQ(engine::missingAssetCount(), 0);
}

TEST_F(LazyTexture, SheetOnALateBrokenTextureKeepsItsLayout) {
    const std::string sheet = R"(<plist version="1.0"><dict><key>frames</key><dict>
      <key>a.png</key><dict><key>frame</key><string>{{2,1},{4,2}}</string>
        <key>sourceSize</key><string>{4,2}</string></dict>
    </dict><key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string></dict></dict></plist>)";
    write("sheet.plist", sheet);
    write("sheet.png",
          withBrokenImageStream(graphics_test::encodePng({8, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, false}, 200)));
    ASSERT_TRUE(engine::SpriteFrameCache::get().addSpriteFramesWithFile("sheet.plist"));
    auto sprite = engine::Sprite::createWithSpriteFrameName("a.png");
    EXPECT_EQ(sprite->getContentSize(), engine::Size(4, 2));

    engine::DrawList list;
    sprite->visit(list, engine::AffineTransform::identity(), 255, engine::Color3B::white());
    ASSERT_EQ(list.quads().size(), 1u);
    const engine::Texture* texture = list.quads()[0].texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->isDecodePending()) << "building a draw list needs no pixels";
    // What a renderer would sample there: nothing at all.
    graphics_test::LogCatcher log;
    for (size_t i = 3; i < texture->getPixels().size(); i += 4)
        ASSERT_EQ(texture->getPixels()[i], 0);
    EXPECT_TRUE(log.contains("sheet.png")) << log.all();
}

TEST(LazyTextureAssets, EveryGeneratedImageDecodesLateToTheSamePixels) {
    // The real sprite sheet, skeleton page and font pages, through the cache as the game loads them.
    graphics_test::useGeneratedAssets();
    engine::TextureCache::get().removeAllTextures();
    engine::resetMissingAssets();
    const fs::path assets = fs::path(NUMBREL_TEST_BINARY_DIR) / "assets";
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(assets)) {
        const std::string file = entry.path().filename().string();
        if (!entry.is_regular_file() ||
            (entry.path().extension() != ".png" && entry.path().extension() != ".ccz"))
            continue;
        SCOPED_TRACE(file);
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        engine::DecodedImage eager;
        ASSERT_TRUE(engine::decodePng(bytes.str(), file, eager));

        const std::string relative = fs::relative(entry.path(), assets).string();
        std::shared_ptr<engine::Texture> texture = engine::TextureCache::get().addImageShared(relative);
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->isDecodePending());
        EXPECT_EQ(texture->getPixelsWide(), eager.width);
        EXPECT_EQ(texture->getPixelsHigh(), eager.height);
        EXPECT_TRUE(texture->getPixels() == eager.rgba);
        ++checked;
    }
    EXPECT_GE(checked, 4); // sprites, the skeleton page and two font pages
    EXPECT_EQ(engine::missingAssetCount(), 0);
    engine::TextureCache::get().removeAllTextures();
}

} // namespace

namespace {

// A grey-and-alpha PNG of the given samples (grey, alpha pairs, rows from the top).
std::string encodeGreyAlpha(int width, int height, const std::vector<uint8_t>& samples) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(samples.data() + static_cast<size_t>(y) * width * 2));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace

// Art that is white wherever it shows decodes to its alpha alone for an upload, and to the same
// RGBA as ever for anyone else; a grey that is not white, even in the last row only, keeps RGBA.
TEST_F(LazyTexture, WhiteGreyAndAlphaIsKeptAsAlphaAlone) {
    struct Case {
        const char* name;
        std::vector<uint8_t> samples; // 3 x 2, grey and alpha
        bool alphaAlone;
    };
    const Case cases[] = {
        {"white throughout", {255, 0, 255, 9, 255, 255, 255, 128, 255, 1, 255, 0}, true},
        {"grey in the last row", {255, 0, 255, 9, 255, 255, 255, 128, 254, 1, 255, 0}, false},
        {"grey in the first row", {0, 0, 255, 9, 255, 255, 255, 128, 255, 1, 255, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = encodeGreyAlpha(3, 2, c.samples);
        engine::DecodedImage plain, kept;
        ASSERT_TRUE(engine::decodePng(bytes, "plain.png", plain));
        ASSERT_TRUE(engine::decodePng(bytes, "kept.png", kept, /*keepWhiteAlpha=*/true));
        EXPECT_FALSE(plain.whiteAlpha);
        EXPECT_EQ(kept.whiteAlpha, c.alphaAlone);
        EXPECT_EQ(kept.whiteAlpha ? engine::widenWhiteAlpha(kept.rgba) : kept.rgba, plain.rgba);
        if (kept.whiteAlpha) {
            EXPECT_EQ(kept.rgba, (std::vector<uint8_t>{0, 9, 255, 128, 1, 0}));
        }

        write("mask.png", bytes);
        engine::TextureCache::get().removeAllTextures();
        engine::Texture* texture = engine::TextureCache::get().addImage("mask.png");
        ASSERT_NE(texture, nullptr);
        bool whiteAlpha = !c.alphaAlone, premultiplied = true;
        const std::vector<uint8_t> texels = texture->takeTexelsForUpload(whiteAlpha, premultiplied);
        EXPECT_FALSE(premultiplied) << "no decoding ahead premultiplied it";
        EXPECT_EQ(whiteAlpha, c.alphaAlone);
        EXPECT_EQ(texels.size(), c.alphaAlone ? 6u : 24u);
        EXPECT_EQ(texture->getPixels(), plain.rgba) << "decoded again, widened for a reader of RGBA";
    }
}
