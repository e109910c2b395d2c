// A sheet read ahead (before the window exists) is taken by whichever name later finds the same
// file, with its decoding under way; a guess that does not come true never stands in for
// another file of the same name, and what nobody took is dropped.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/graphics/PngImage.h"
#include "engine/graphics/TextureCache.h"
#include "graphics/GraphicsTestSupport.h"

namespace {

namespace fs = std::filesystem;

class PrefetchTexture : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::path(NUMBREL_TEST_BINARY_DIR) / ("graphics-test-prefetch-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        for (const char* folder : {"common", "hd", "sd"})
            fs::create_directories(root_ / folder);
        engine::FileUtils::get().setResourceRoot(root_.string());
        engine::TextureCache::get().removeAllTextures();
        engine::resetMissingAssets();
        // Tasks run when the test says: a decoding handed out but not begun yet.
        engine::TextureCache::get().setDecodeRunner(
            [this](std::function<void()> task) { tasks_.push_back(std::move(task)); });
    }
    void TearDown() override {
        engine::TextureCache::get().setDecodeRunner({});
        engine::TextureCache::get().removeAllTextures();
        fs::remove_all(root_);
    }
    // A w x h sheet in a folder, every sample `sample`.
    std::string write(const std::string& folder, const std::string& name, int w, int h, uint8_t sample) {
        const std::string bytes =
            graphics_test::encodePng({w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, false}, sample);
        std::ofstream(root_ / folder / name, std::ios::binary) << bytes;
        return bytes;
    }
    void runTasks() {
        for (auto& task : tasks_)
            task();
        tasks_.clear();
    }

    fs::path root_;
    std::vector<std::function<void()>> tasks_;
};

TEST_F(PrefetchTexture, TakenByTheNameThatFindsTheSameFileWithItsDecodingUnderWay) {
    const std::string bytes = write("hd", "sheet.png", 5, 3, 90);
    engine::DecodedImage expected;
    ASSERT_TRUE(engine::decodePng(bytes, "sheet.png", expected));
    engine::FileUtils::get().setSearchPaths({"common", "hd"});
    ASSERT_TRUE(engine::TextureCache::get().prefetch("sheet.png"));
    EXPECT_TRUE(engine::TextureCache::get().prefetch("sheet.png")) << "a second ask starts nothing more";
    EXPECT_EQ(tasks_.size(), 1u);
    runTasks();
    // Not in the cache under any name until asked for.
    EXPECT_EQ(engine::TextureCache::get().getTextureForKey("sheet.png"), nullptr);

    // The game asks by another name of the same file, through its own folders.
    engine::FileUtils::get().setSearchPaths({"hd"});
    engine::Texture* texture = engine::TextureCache::get().addImage("sheet.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getName(), "sheet.png");
    EXPECT_TRUE(texture->isDecodedAhead());
    EXPECT_EQ(texture->getPixels(), expected.rgba);
    EXPECT_EQ(engine::TextureCache::get().dropUnclaimedPrefetches(), 0u);
    EXPECT_EQ(engine::missingAssetCount(), 0);
}

TEST_F(PrefetchTexture, AWrongGuessNeverStandsInForAnotherFileOfTheSameName) {
    write("sd", "sheet.png", 4, 4, 10);
    const std::string hdBytes = write("hd", "sheet.png", 8, 8, 200);
    engine::DecodedImage expected;
    ASSERT_TRUE(engine::decodePng(hdBytes, "sheet.png", expected));
    // Guessed for a small window; the window came out large.
    engine::FileUtils::get().setSearchPaths({"common", "sd"});
    ASSERT_TRUE(engine::TextureCache::get().prefetch("sheet.png"));
    engine::FileUtils::get().setSearchPaths({"common", "hd"});
    engine::Texture* texture = engine::TextureCache::get().addImage("sheet.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 8);
    runTasks();
    EXPECT_EQ(texture->getPixels(), expected.rgba);

    graphics_test::LogCatcher log;
    EXPECT_EQ(engine::TextureCache::get().dropUnclaimedPrefetches(), 1u);
    EXPECT_TRUE(log.contains("sd/sheet.png")) << log.all();
    EXPECT_EQ(engine::TextureCache::get().dropUnclaimedPrefetches(), 0u);
}

TEST_F(PrefetchTexture, NothingIsStartedWithoutARunnerOrASoundFile) {
    write("common", "sheet.png", 2, 2, 1);
    std::ofstream(root_ / "common" / "notapng.png", std::ios::binary) << "not a picture";
    engine::FileUtils::get().setSearchPaths({"common"});
    EXPECT_FALSE(engine::TextureCache::get().prefetch("missing.png"));
    EXPECT_FALSE(engine::TextureCache::get().prefetch("notapng.png"));
    EXPECT_TRUE(tasks_.empty());
    // The game's own load still reports the broken file, as without the guess.
    EXPECT_EQ(engine::TextureCache::get().addImage("notapng.png"), nullptr);
    EXPECT_EQ(engine::missingAssetCount(), 1);

    engine::TextureCache::get().setDecodeRunner({});
    EXPECT_FALSE(engine::TextureCache::get().prefetch("sheet.png"));
    EXPECT_EQ(engine::TextureCache::get().dropUnclaimedPrefetches(), 0u);
}

} // namespace
