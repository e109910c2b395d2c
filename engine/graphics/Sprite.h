#pragma once
// A node that shows one sprite frame (or a whole texture). Its content size is the frame's
// untrimmed size in points (pixels / the director's content scale factor); the default anchor
// is the centre. A sprite whose frame is missing has zero size and draws nothing, so the game
// carries on without the picture.

#include <memory>
#include <string>

#include "engine/core/Node.h"
#include "engine/graphics/SpriteFrame.h"

namespace engine {

class Sprite : public Node {
public:
    Sprite();
    using Node::create;
    /// A sprite of a cached frame; a missing name is reported and gives an empty sprite.
    static std::unique_ptr<Sprite> createWithSpriteFrameName(const std::string& frameName);
    static std::unique_ptr<Sprite> createWithSpriteFrame(const SpriteFrame* frame);
    /// A sprite of a whole texture file (through the texture cache).
    static std::unique_ptr<Sprite> create(const std::string& textureFile);

    /// Shows another frame; position, scale, anchor, colour and flips stay, the content size
    /// becomes the new frame's. A missing name is reported and leaves the sprite empty.
    void setSpriteFrame(const std::string& frameName);
    void setSpriteFrame(const SpriteFrame* frame);
    /// The frame shown (the sprite's own copy), or null when empty.
    const SpriteFrame* getSpriteFrame() const { return hasFrame_ ? &frame_ : nullptr; }
    /// True when the sprite shows exactly that frame.
    bool isFrameDisplayed(const SpriteFrame* frame) const;
    Texture* getTexture() const { return hasFrame_ ? frame_.getTexture() : nullptr; }

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void draw(DrawList& list, const AffineTransform& nodeToWorld, Color4B displayed) override;

private:
    void clearFrame();

    SpriteFrame frame_;
    bool hasFrame_ = false;
    bool flippedX_ = false;
    bool flippedY_ = false;
};

} // namespace engine
