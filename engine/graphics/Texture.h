#pragma once
// A texture: RGBA8 pixels in memory (the headless backend needs sizes, renderers upload the
// pixels once). Textures are owned by the TextureCache or by the node that made them
// (an outline-font label's glyph page).
//
// A texture loaded from a PNG keeps the file's bytes and decodes them the first time its pixels
// are asked for: its size comes from the PNG header, so layout needs no decoding, and a launch
// that draws nothing on a screen decodes nothing. Main thread only, like every node.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Texture {
public:
    /// A whole PNG file whose header said the texture's size (see readPngHeader).
    struct EncodedPng {
        std::string bytes;
        /// Names the file in the decoder's log lines.
        std::string sourceForLog;
    };

    /// Pixels in hand: width * height * 4 bytes, rows from the top.
    Texture(std::string name, int width, int height, std::vector<uint8_t> rgba)
        : name_(std::move(name)), width_(width), height_(height), pixels_(std::move(rgba)) {}
    /// Pixels decoded from png on first use. When they cannot be decoded then, the texture logs
    /// why, counts as a missing texture once and holds fully transparent pixels of its size, so
    /// it draws nothing and its size never changes under a laid-out scene.
    Texture(std::string name, int width, int height, EncodedPng png)
        : name_(std::move(name)), width_(width), height_(height), encoded_(std::move(png)) {}

    const std::string& getName() const { return name_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    /// width * height * 4 bytes, rows from the top; decodes pending pixels first.
    const std::vector<uint8_t>& getPixels() const {
        if (encoded_) decodePending();
        return pixels_;
    }
    /// True while the pixels are still encoded (nothing has asked for them yet).
    bool isDecodePending() const { return encoded_.has_value(); }
    /// True once decoding was tried and failed (the pixels are transparent).
    bool isBroken() const { return broken_; }
    /// Bumped when the pixels change, so a renderer re-uploads.
    uint32_t getGeneration() const { return generation_; }
    void replacePixels(int width, int height, std::vector<uint8_t> rgba) {
        width_ = width;
        height_ = height;
        pixels_ = std::move(rgba);
        encoded_.reset();
        broken_ = false;
        ++generation_;
    }
    /// Renderer's handle (e.g. a GL texture name); 0 until uploaded.
    mutable uint32_t rendererHandle = 0;
    mutable uint32_t uploadedGeneration = 0;

private:
    void decodePending() const;

    std::string name_;
    int width_;
    int height_;
    // Filled on first use from encoded_, which is then dropped; both are caches of the same
    // picture, so a const reader may fill them.
    mutable std::vector<uint8_t> pixels_;
    mutable std::optional<EncodedPng> encoded_;
    mutable bool broken_ = false;
    uint32_t generation_ = 1;
};

} // namespace engine
