#pragma once
// One picture of a sprite sheet: a rectangle of a texture plus the size the picture had before
// it was trimmed. Frames share their texture, so a frame outlives a cleared texture cache.

#include <memory>
#include <string>

#include "engine/core/Types.h"
#include "engine/graphics/Texture.h"

namespace engine {

class SpriteFrame {
public:
    SpriteFrame() = default;
    /// rect: where the picture lies in the texture, pixels from the texture's top-left corner
    /// (with rotated, the picture is stored turned 90 degrees clockwise and occupies
    /// rect.height x rect.width pixels). offset: how far the trimmed picture's centre lies from
    /// the untrimmed one's, pixels, y up. originalSize: the untrimmed size, pixels.
    SpriteFrame(std::string name, std::shared_ptr<Texture> texture, Rect rect, bool rotated, Vec2 offset,
                Size originalSize)
        : name_(std::move(name)), texture_(std::move(texture)), rect_(rect), rotated_(rotated),
          offset_(offset), originalSize_(originalSize) {}

    const std::string& getName() const { return name_; }
    Texture* getTexture() const { return texture_.get(); }
    const std::shared_ptr<Texture>& getTextureShared() const { return texture_; }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    Vec2 getOffset() const { return offset_; }
    Size getOriginalSize() const { return originalSize_; }

    bool operator==(const SpriteFrame& other) const {
        return name_ == other.name_ && texture_ == other.texture_ && rect_ == other.rect_ &&
               rotated_ == other.rotated_ && offset_ == other.offset_ && originalSize_ == other.originalSize_;
    }

private:
    std::string name_;
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

} // namespace engine
