#pragma once
// A small bitmap font written to a temporary resource root for each test, and the log captured.
//
// Font "fixture.fnt": line height 20, base 16, one 64x64 page "fixture.png". Every glyph's
// bitmap is 6x10 with xoffset 1 and yoffset 5. Advances:
//   space 5, 'A' 'B' 'C' 10, '3' '5' 'T' 'O' 8, ':' 4, '?' 7, 'é' 'ü' 9,
//   Cyrillic capitals 12, Japanese and CJK letters 20.
// Kerning: 'A' then 'B' is -2. There is no U+FFFD glyph, so a malformed byte shows '?'.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <png.h>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/graphics/BMFont.h"
#include "engine/graphics/OutlineFont.h"
#include "engine/graphics/TextureCache.h"

namespace labeltest {

struct FixtureGlyph {
    char32_t code;
    int advance;
};

inline std::vector<FixtureGlyph> fixtureGlyphs() {
    std::vector<FixtureGlyph> glyphs = {{U' ', 5}, {U'A', 10}, {U'B', 10}, {U'C', 10}, {U'3', 8}, {U'5', 8},
                                        {U'T', 8}, {U'O', 8},  {U':', 4},  {U'?', 7},  {U'é', 9}, {U'ü', 9}};
    for (char32_t c : std::u32string(U"ДИАПЗОНЦФР"))
        glyphs.push_back({c, 12});
    for (char32_t c : std::u32string(U"このタイル範囲：日本語"))
        glyphs.push_back({c, 20});
    return glyphs;
}

/// The text of fixture.fnt: glyph i sits at ((i % 8) * 8, (i / 8) * 12) on the page.
inline std::string fixtureFontText(const std::string& pageFile = "fixture.png") {
    std::string text = "info face=\"Fixture\" size=20 bold=0 italic=0 charset=\"\" unicode=1 padding=0,0,0,0 "
                       "spacing=1,1\n"
                       "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1 packed=0\n"
                       "page id=0 file=\"" +
                       pageFile + "\"\n";
    auto glyphs = fixtureGlyphs();
    text += "chars count=" + std::to_string(glyphs.size()) + "\n";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const bool blank = glyphs[i].code == U' ';
        text += "char id=" + std::to_string(static_cast<unsigned>(glyphs[i].code)) +
                " x=" + std::to_string((i % 8) * 8) + " y=" + std::to_string((i / 8) * 12) +
                " width=" + (blank ? "0" : "6") + " height=" + (blank ? "0" : "10") +
                " xoffset=1 yoffset=5 xadvance=" + std::to_string(glyphs[i].advance) + " page=0 chnl=15\n";
    }
    text += "kernings count=1\nkerning first=65 second=66 amount=-2\n";
    return text;
}

/// Opaque white 64x64 page.
inline bool writeWhitePng(const std::filesystem::path& path, int side = 64) {
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4, 255);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(side);
    image.height = static_cast<png_uint_32>(side);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("numbrel_labels_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        writeFile("fixture.fnt", fixtureFontText());
        ASSERT_TRUE(writeWhitePng(root_ / "fixture.png"));
        engine::FileUtils& files = engine::FileUtils::get();
        savedRoot_ = files.getResourceRoot();
        savedSearch_ = files.getSearchPaths();
        files.setResourceRoot(root_.string());
        files.setSearchPaths({});
        engine::BMFont::clearCache();
        engine::OutlineFont::clearCache();
        engine::TextureCache::get().removeAllTextures();
        engine::resetMissingAssets();
        savedSink_ = engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            lines_.push_back({level, line});
        });
    }
    void TearDown() override {
        engine::setLogSink(savedSink_);
        engine::FileUtils::get().setResourceRoot(savedRoot_);
        engine::FileUtils::get().setSearchPaths(savedSearch_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    void writeFile(const std::string& name, const std::string& contents) {
        std::ofstream out(root_ / name, std::ios::binary);
        out << contents;
    }
    /// Log lines that contain every one of the given words.
    int countLines(std::initializer_list<const char*> words) const {
        int n = 0;
        for (const auto& entry : lines_) {
            bool all = true;
            for (const char* w : words)
                all = all && entry.second.find(w) != std::string::npos;
            n += all ? 1 : 0;
        }
        return n;
    }
    std::string allLines() const {
        std::string s;
        for (const auto& entry : lines_)
            s += entry.second + "\n";
        return s;
    }

    std::filesystem::path root_;
    std::vector<std::pair<engine::LogLevel, std::string>> lines_;

private:
    std::string savedRoot_;
    std::vector<std::string> savedSearch_;
    engine::LogSink savedSink_;
};

/// First existing file among the candidates, or empty.
inline std::string firstExisting(std::initializer_list<const char*> paths) {
    for (const char* p : paths)
        if (std::filesystem::exists(p)) return p;
    return {};
}

} // namespace labeltest
