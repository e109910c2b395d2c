#include "engine/graphics/Texture.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/graphics/PngImage.h"

namespace engine {

// A decoding handed out by decodeAhead. Whoever moves it off Queued first does the work: the
// worker, or the main thread when it needs the pixels before the worker got to them.
struct Texture::AheadDecode {
    enum class Stage { Queued, Running, Done, TakenByReader };
    std::shared_ptr<const EncodedPng> png;
    std::mutex mutex;
    std::condition_variable finished;
    Stage stage = Stage::Queued;
    bool ok = false;
    bool premultiply = false; // asked for: done on the worker, not at the upload
    DecodedImage image;

    void run() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stage != Stage::Queued) return;
            stage = Stage::Running;
        }
        DecodedImage decoded;
        const bool decodedOk = decodePng(png->bytes, png->sourceForLog, decoded, /*keepWhiteAlpha=*/true);
        if (decodedOk && premultiply && !decoded.whiteAlpha)
            premultiplyAlpha(decoded.rgba.data(), decoded.rgba.size());
        {
            std::lock_guard<std::mutex> lock(mutex);
            image = std::move(decoded);
            ok = decodedOk;
            stage = Stage::Done;
        }
        finished.notify_all();
    }
};

Texture::~Texture() {
    if (rendererHandle == 0) return;
    if (auto releaser = handleReleaser_.lock()) releaser->releaseHandle(rendererHandle);
}

bool Texture::decodeAhead(const std::function<void(std::function<void()>)>& run, bool premultiplied) const {
    // Not for pixels a renderer already holds: they were decoded once and are only needed again
    // if the renderer loses them.
    if (pixelsInHand_ || !png_ || ahead_ || rendererHandle != 0 || !run) return false;
    auto ahead = std::make_shared<AheadDecode>();
    ahead->png = png_;
    ahead->premultiply = premultiplied;
    ahead_ = ahead;
    run([ahead] { ahead->run(); });
    return true;
}

bool Texture::isDecodedAhead() const {
    if (!ahead_) return false;
    std::lock_guard<std::mutex> lock(ahead_->mutex);
    return ahead_->stage == AheadDecode::Stage::Done;
}

void Texture::decodePending(bool acceptPremultiplied) const {
    const size_t bytes =
        static_cast<size_t>(std::max(width_, 0)) * static_cast<size_t>(std::max(height_, 0)) * 4;
    DecodedImage image;
    bool ok = false, decoded = false, premultiplied = false;
    if (std::shared_ptr<AheadDecode> ahead = std::move(ahead_)) {
        std::unique_lock<std::mutex> lock(ahead->mutex);
        if (ahead->stage == AheadDecode::Stage::Queued) {
            ahead->stage = AheadDecode::Stage::TakenByReader;
        } else {
            ahead->finished.wait(lock, [&] { return ahead->stage == AheadDecode::Stage::Done; });
            premultiplied = ahead->premultiply && ahead->ok && !ahead->image.whiteAlpha;
            // A reader wants the file's own (straight) pixels: the upload's are no use to it.
            if (!premultiplied || acceptPremultiplied) {
                image = std::move(ahead->image);
                ok = ahead->ok;
                decoded = true;
            } else {
                premultiplied = false;
            }
        }
    }
    if (!decoded && png_) ok = decodePng(png_->bytes, png_->sourceForLog, image, /*keepWhiteAlpha=*/true);
    pixelsInHand_ = true;
    whiteAlpha_ = false;
    premultiplied_ = false;
    if (ok && image.width == width_ && image.height == height_ &&
        image.rgba.size() == (image.whiteAlpha ? bytes / 4 : bytes)) {
        pixels_ = std::move(image.rgba);
        whiteAlpha_ = image.whiteAlpha;
        premultiplied_ = premultiplied;
        return;
    }
    const std::string source = png_ ? png_->sourceForLog : name_;
    if (!image.rgba.empty())
        logAt(LogLevel::Error, "%s: PNG refused: decoded %dx%d, its header said %dx%d", source.c_str(),
              image.width, image.height, width_, height_);
    logAt(LogLevel::Error, "texture %s: its pixels cannot be decoded; it draws nothing", name_.c_str());
    reportMissingAsset("texture", name_);
    broken_ = true;
    // Never decoded again: the transparent stand-in is the texture's picture from now on.
    png_.reset();
    pixels_.assign(bytes, 0);
}

void Texture::widenPixels() const {
    pixels_ = widenWhiteAlpha(pixels_);
    whiteAlpha_ = false;
}

std::vector<uint8_t> Texture::takeTexelsForUpload(bool& whiteAlpha, bool& premultiplied) const {
    if (!pixelsInHand_) decodePending(/*acceptPremultiplied=*/true);
    whiteAlpha = whiteAlpha_;
    premultiplied = premultiplied_;
    if (!png_) {
        premultiplied = false;
        return getPixels();
    }
    std::vector<uint8_t> taken;
    taken.swap(pixels_);
    pixelsInHand_ = false;
    whiteAlpha_ = false;
    premultiplied_ = false;
    return taken;
}

std::vector<uint8_t> Texture::takePixelsForUpload() const {
    const std::vector<uint8_t>& pixels = getPixels();
    if (!png_) return pixels;
    std::vector<uint8_t> taken;
    taken.swap(pixels_);
    pixelsInHand_ = false;
    return taken;
}

} // namespace engine
