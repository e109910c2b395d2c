#pragma once
// Small helpers shared by the graphics suites: PNG bytes made in memory, a log catcher and the
// generated assets' location.

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace graphics_test {

/// The folders the game searches, in the order a 1080 x 1920 screen installs them.
inline std::vector<std::string> gameSearchPaths() {
    return {"common", "json", "sfx", "fonts", "particles", "hd"};
}

inline void useGeneratedAssets() {
    engine::FileUtils::get().setResourceRoot(NUMBREL_TEST_BINARY_DIR "/assets");
    engine::FileUtils::get().setSearchPaths(gameSearchPaths());
}

struct PngLayout {
    int width = 2;
    int height = 2;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
};

/// Encodes an image whose every sample is `sample` (raw bytes of each row are filled with it).
inline std::string encodePng(const PngLayout& layout, uint8_t sample) {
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
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width), static_cast<png_uint_32>(layout.height),
                 layout.bitDepth, layout.colourType, layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[1] = {{sample, sample, sample}};
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 1);
    png_write_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    // Palette images index entry 0 whatever the sample.
    std::vector<png_byte> row(rowBytes, layout.colourType == PNG_COLOR_TYPE_PALETTE ? 0 : sample);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < layout.height; ++y)
            png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

inline uint32_t crc32(const std::string& bytes, size_t from, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < from + length; ++i) {
        crc ^= static_cast<uint8_t>(bytes[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void putBigEndian(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

/// Rewrites the width and height in a PNG's header, with a correct checksum, so only the
/// decoder's own limits can stop it.
inline std::string withHeaderSize(std::string png, uint32_t width, uint32_t height) {
    // Signature (8), IHDR length (4), "IHDR" (4), then width and height.
    putBigEndian(png, 16, width);
    putBigEndian(png, 20, height);
    putBigEndian(png, 29, crc32(png, 12, 17));
    return png;
}

/// Collects log lines while alive.
class LogCatcher {
public:
    LogCatcher() {
        previous_ =
            engine::setLogSink([this](engine::LogLevel, const std::string& line) { lines_.push_back(line); });
    }
    ~LogCatcher() { engine::setLogSink(previous_); }
    LogCatcher(const LogCatcher&) = delete;
    LogCatcher& operator=(const LogCatcher&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& text) const {
        for (const auto& line : lines_)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::string all() const {
        std::string s;
        for (const auto& line : lines_)
            s += line + "\n";
        return s;
    }

private:
    std::vector<std::string> lines_;
    engine::LogSink previous_;
};

} // namespace graphics_test
