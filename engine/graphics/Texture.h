#pragma once
// A texture: RGBA8 pixels in memory (the headless backend needs sizes, renderers upload the
// pixels once). Textures are owned by the TextureCache or by the node that made them
// (an outline-font label's glyph page).
//
// A texture loaded from a PNG keeps the file's bytes and decodes them the first time its pixels
// are asked for: its size comes from the PNG header, so layout needs no decoding, and a launch
// that draws nothing on a screen decodes nothing. The decoding may be started ahead on another
// thread (decodeAhead); the first reader then waits for it, or decodes itself if it has not
// begun. Once a renderer holds the pixels, a PNG texture gives up its decoded copy
// (takePixelsForUpload) and decodes its bytes again only if asked for the pixels once more: the
// picture is held once, by the renderer. Main thread only, like every node, but for the work
// decodeAhead hands out.
//
// A renderer keeps its own copy of the pixels (a GL texture name) in rendererHandle. That copy
// has to be freed on the renderer's thread with its context current, which a texture cannot do
// from its destructor: it hands the handle to the TextureHandleReleaser that made it instead,
// and the renderer frees it at its next safe point.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A renderer's side of freeing texture handles: told each handle whose texture has gone, it
/// frees them later on its own thread. A texture holds its releaser weakly, so a renderer that
/// is gone (its context with it) is never called.
class TextureHandleReleaser {
public:
    virtual ~TextureHandleReleaser() = default;
    /// Called from the texture's destructor, on whatever thread that runs.
    virtual void releaseHandle(uint32_t handle) = 0;
};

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
        : name_(std::move(name)), width_(width), height_(height), pixels_(std::move(rgba)),
          pixelsInHand_(true) {}
    /// Pixels decoded from png on first use. When they cannot be decoded then, the texture logs
    /// why, counts as a missing texture once and holds fully transparent pixels of its size, so
    /// it draws nothing and its size never changes under a laid-out scene.
    Texture(std::string name, int width, int height, EncodedPng png)
        : name_(std::move(name)), width_(width), height_(height),
          png_(std::make_shared<const EncodedPng>(std::move(png))) {}
    /// Hands rendererHandle back to the releaser that made it, if that one is still there.
    ~Texture();
    // A copy would carry the same handle and free it twice.
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& getName() const { return name_; }
    /// Renames a texture nobody else holds yet (one read ahead, taken by the name it is asked by).
    void adoptName(std::string name) { name_ = std::move(name); }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    /// width * height * 4 bytes, rows from the top; decodes pending pixels first.
    const std::vector<uint8_t>& getPixels() const {
        if (!pixelsInHand_ || premultiplied_) decodePending();
        if (whiteAlpha_) widenPixels();
        return pixels_;
    }
    /// True while the pixels are only encoded: nothing has asked for them yet, or a renderer
    /// took them (takePixelsForUpload).
    bool isDecodePending() const { return !pixelsInHand_; }
    /// Hands the decoding of pending pixels to run, which may call its task on any thread, at
    /// any time or never: getPixels takes the result, waits for a decoding under way, or
    /// decodes itself when the task has not begun. False when there is nothing to decode.
    /// With premultiplied, the task also premultiplies the texels it decodes, for an upload
    /// (takeTexelsForUpload says so); a reader asking for pixels then gets them decoded anew.
    bool decodeAhead(const std::function<void(std::function<void()>)>& run, bool premultiplied = false) const;
    /// True once a decoding handed out by decodeAhead has finished (getPixels will not wait).
    bool isDecodedAhead() const;
    /// The pixels (as getPixels) in a buffer of the caller's, to premultiply in place and upload.
    /// A PNG texture hands over its own copy and keeps only its file's bytes; a texture made in
    /// memory (or one whose file would not decode) has nothing to decode again: a copy.
    std::vector<uint8_t> takePixelsForUpload() const;
    /// As takePixelsForUpload, but a file that is white wherever it shows (a grey-and-alpha PNG
    /// with white grey) comes as its alpha alone, width * height bytes, with whiteAlpha set:
    /// a renderer that can draw alpha textures never holds the widened picture.
    /// premultiplied is set when the texels are RGBA already premultiplied (see decodeAhead).
    std::vector<uint8_t> takeTexelsForUpload(bool& whiteAlpha, bool& premultiplied) const;
    /// True once decoding was tried and failed (the pixels are transparent).
    bool isBroken() const { return broken_; }
    /// Bumped when the pixels change, so a renderer re-uploads.
    uint32_t getGeneration() const { return generation_; }
    void replacePixels(int width, int height, std::vector<uint8_t> rgba) {
        width_ = width;
        height_ = height;
        pixels_ = std::move(rgba);
        pixelsInHand_ = true;
        whiteAlpha_ = false;
        premultiplied_ = false;
        png_.reset();
        ahead_.reset();
        broken_ = false;
        ++generation_;
    }
    /// Renderer's handle (e.g. a GL texture name); 0 until uploaded.
    mutable uint32_t rendererHandle = 0;
    mutable uint32_t uploadedGeneration = 0;
    /// Set by the renderer when rendererHandle holds alpha alone (drawn as white texels).
    mutable bool rendererWhiteAlpha = false;
    /// The renderer that made rendererHandle, told of it when the texture goes. A handle whose
    /// releaser is not the renderer's current one is stale (the context was lost, or the
    /// renderer was started anew): the texture is uploaded again from its pixels.
    void setHandleReleaser(const std::shared_ptr<TextureHandleReleaser>& releaser) const {
        handleReleaser_ = releaser;
    }
    /// True when rendererHandle was made by releaser (compared by owner: no reference taken).
    bool isHandleFrom(const std::shared_ptr<TextureHandleReleaser>& releaser) const {
        return releaser && !handleReleaser_.owner_before(releaser) && !releaser.owner_before(handleReleaser_);
    }

private:
    struct AheadDecode;
    /// Takes the pixels of a decoding ahead, or decodes them; premultiplied ones only when
    /// acceptPremultiplied (else they are decoded again).
    void decodePending(bool acceptPremultiplied = false) const;
    void widenPixels() const;

    std::string name_;
    int width_;
    int height_;
    // pixels_ is a cache of the picture in png_ (when there is one), filled on first use and
    // given up to a renderer, so a const reader may fill it.
    mutable std::vector<uint8_t> pixels_;
    mutable bool pixelsInHand_ = false;
    // pixels_ holds alpha alone for white texels (decoded so, until someone asks for RGBA).
    mutable bool whiteAlpha_ = false;
    // pixels_ holds premultiplied RGBA (a decoding ahead for an upload), until taken.
    mutable bool premultiplied_ = false;
    mutable std::shared_ptr<const EncodedPng> png_; // shared with a decoding under way
    mutable std::shared_ptr<AheadDecode> ahead_;
    mutable bool broken_ = false;
    uint32_t generation_ = 1;
    mutable std::weak_ptr<TextureHandleReleaser> handleReleaser_;
};

} // namespace engine
