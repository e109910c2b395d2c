#pragma once
// A texture: RGBA8 pixels in memory (the headless backend needs sizes, renderers upload the
// pixels once). Textures are owned by the TextureCache or by the node that made them
// (an outline-font label's glyph page).

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Texture {
public:
    Texture(std::string name, int width, int height, std::vector<uint8_t> rgba)
        : name_(std::move(name)), width_(width), height_(height), pixels_(std::move(rgba)) {}
    const std::string& getName() const { return name_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    /// width * height * 4 bytes, rows from the top.
    const std::vector<uint8_t>& getPixels() const { return pixels_; }
    /// Bumped when the pixels change, so a renderer re-uploads.
    uint32_t getGeneration() const { return generation_; }
    void replacePixels(int width, int height, std::vector<uint8_t> rgba) {
        width_ = width;
        height_ = height;
        pixels_ = std::move(rgba);
        ++generation_;
    }
    /// Renderer's handle (e.g. a GL texture name); 0 until uploaded.
    mutable uint32_t rendererHandle = 0;
    mutable uint32_t uploadedGeneration = 0;

private:
    std::string name_;
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    uint32_t generation_ = 1;
};

} // namespace engine
