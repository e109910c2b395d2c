#include "engine/graphics/Texture.h"

#include <algorithm>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/graphics/PngImage.h"

namespace engine {

Texture::~Texture() {
    if (rendererHandle == 0) return;
    if (auto releaser = handleReleaser_.lock()) releaser->releaseHandle(rendererHandle);
}

void Texture::decodePending() const {
    // Taken out first: whatever happens below, the bytes are decoded at most once.
    EncodedPng png = std::move(*encoded_);
    encoded_.reset();
    const size_t bytes =
        static_cast<size_t>(std::max(width_, 0)) * static_cast<size_t>(std::max(height_, 0)) * 4;
    DecodedImage image;
    if (decodePng(png.bytes, png.sourceForLog, image) && image.width == width_ && image.height == height_ &&
        image.rgba.size() == bytes) {
        pixels_ = std::move(image.rgba);
        return;
    }
    if (!image.rgba.empty())
        logAt(LogLevel::Error, "%s: PNG refused: decoded %dx%d, its header said %dx%d",
              png.sourceForLog.c_str(), image.width, image.height, width_, height_);
    logAt(LogLevel::Error, "texture %s: its pixels cannot be decoded; it draws nothing", name_.c_str());
    reportMissingAsset("texture", name_);
    broken_ = true;
    pixels_.assign(bytes, 0);
}

} // namespace engine
