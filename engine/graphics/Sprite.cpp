/*
 * Gives a node a picture and turns it into one textured quad per draw. The create functions and
 * the setter by name all end in setSpriteFrame(const SpriteFrame*), which copies the frame and
 * sets the content size from it, or empties the sprite on null. draw works out the picture's
 * rectangle in node points and its texture coordinates separately, applies the flips to both, and
 * joins them corner by corner in world space.
 */
#include "engine/graphics/Sprite.h"

#include "engine/core/Director.h"
#include "engine/core/DrawList.h"
#include "engine/core/FileUtils.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/graphics/TextureCache.h"

namespace engine {

namespace {

// Used as a divisor throughout, so a factor of zero or less becomes 1.
float contentScale() {
    const float f = Director::get().getContentScaleFactor();
    return f > 0 ? f : 1.0f;
}

} // namespace

Sprite::Sprite() {
    setDefaultAnchor(Vec2(0.5f, 0.5f));
}

std::unique_ptr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
    auto sprite = Node::create<Sprite>();
    if (sprite) sprite->setSpriteFrame(frameName);
    return sprite;
}

std::unique_ptr<Sprite> Sprite::createWithSpriteFrame(const SpriteFrame* frame) {
    auto sprite = Node::create<Sprite>();
    if (sprite) sprite->setSpriteFrame(frame);
    return sprite;
}

std::unique_ptr<Sprite> Sprite::create(const std::string& textureFile) {
    auto sprite = Node::create<Sprite>();
    if (!sprite) return nullptr;
    std::shared_ptr<Texture> texture = TextureCache::get().addImageShared(textureFile);
    // A texture that cannot be had still gives a sprite, only an empty one. The local frame may go
    // out of scope because the sprite keeps a copy, which shares the texture.
    if (texture) {
        const float w = static_cast<float>(texture->getPixelsWide());
        const float h = static_cast<float>(texture->getPixelsHigh());
        const SpriteFrame whole(textureFile, texture, Rect(0, 0, w, h), false, Vec2(), Size(w, h));
        sprite->setSpriteFrame(&whole);
    }
    return sprite;
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    setSpriteFrame(SpriteFrameCache::get().getSpriteFrameByName(frameName));
}

void Sprite::setSpriteFrame(const SpriteFrame* frame) {
    if (!frame) {
        clearFrame();
        return;
    }
    frame_ = *frame;
    hasFrame_ = true;
    const float f = contentScale();
    // An untrimmed size of 100 x 60 pixels at a scale factor of 2 gives 50 x 30 points.
    setContentSize(Size(frame_.getOriginalSize().width / f, frame_.getOriginalSize().height / f));
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    // Compares by value, so an equal frame held elsewhere counts as displayed.
    return frame && hasFrame_ && frame_ == *frame;
}

void Sprite::clearFrame() {
    // Also lets go of the sprite's share in the texture.
    frame_ = SpriteFrame();
    hasFrame_ = false;
    setContentSize(Size());
}

void Sprite::draw(DrawList& list, const AffineTransform& nodeToWorld, Color4B displayed) {
    const Texture* texture = frame_.getTexture();
    // Besides skipping empty sprites, this keeps the divisions by the texture's size below from
    // dividing by zero.
    if (!hasFrame_ || !texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) return;
    const float f = contentScale();
    const Rect& r = frame_.getRect();
    const Size original = frame_.getOriginalSize();
    const Size content = getContentSize();

    // Where the (possibly trimmed) picture sits in the node, points.
    float x0 = ((original.width - r.size.width) * 0.5f + frame_.getOffset().x) / f;
    float y0 = ((original.height - r.size.height) * 0.5f + frame_.getOffset().y) / f;
    float x1 = x0 + r.size.width / f;
    float y1 = y0 + r.size.height / f;
    // Mirrors the rectangle within the content width, so an off-centre trimmed picture changes
    // sides. Original width 100, trimmed 60, offset 10 and f = 2 give x 15 to 45; flipped in 50
    // points, 5 to 35.
    if (flippedX_) {
        const float nx0 = content.width - x1;
        x1 = content.width - x0;
        x0 = nx0;
    }
    if (flippedY_) {
        const float ny0 = content.height - y1;
        y1 = content.height - y0;
        y0 = ny0;
    }

    // Texture coordinates of the picture's corners: bottom-left, bottom-right, top-left, top-right.
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    QuadVertex uv[4];
    if (!frame_.isRotated()) {
        const float u0 = r.origin.x / tw, u1 = (r.origin.x + r.size.width) / tw;
        const float v0 = r.origin.y / th, v1 = (r.origin.y + r.size.height) / th;
        // Texture rows run down while node y runs up, so the bottom corners take the larger v.
        uv[0] = {0, 0, u0, v1};
        uv[1] = {0, 0, u1, v1};
        uv[2] = {0, 0, u0, v0};
        uv[3] = {0, 0, u1, v0};
    } else {
        // Stored turned clockwise: the picture's top edge runs down the region's right side.
        const float u0 = r.origin.x / tw, u1 = (r.origin.x + r.size.height) / tw;
        const float v0 = r.origin.y / th, v1 = (r.origin.y + r.size.width) / th;
        // A 60 x 40 picture fills a region 40 wide and 60 high, which is why width and height
        // trade places above. Its bottom-left corner lies at the region's top-left.
        uv[0] = {0, 0, u0, v0};
        uv[1] = {0, 0, u0, v1};
        uv[2] = {0, 0, u1, v0};
        uv[3] = {0, 0, u1, v1};
    }
    // Moving the rectangle did not mirror the picture inside it; swapping the left and right
    // coordinates does.
    if (flippedX_) {
        std::swap(uv[0], uv[1]);
        std::swap(uv[2], uv[3]);
    }
    if (flippedY_) {
        std::swap(uv[0], uv[2]);
        std::swap(uv[1], uv[3]);
    }

    // Same corner order as uv, since the loop below pairs them by index.
    const Vec2 corners[4] = {nodeToWorld.apply({x0, y0}), nodeToWorld.apply({x1, y0}),
                             nodeToWorld.apply({x0, y1}), nodeToWorld.apply({x1, y1})};
    Quad quad;
    quad.texture = texture;
    for (int i = 0; i < 4; ++i)
        quad.corners[i] = {corners[i].x, corners[i].y, uv[i].u, uv[i].v};
    quad.color = displayed;
    list.add(quad);
}

} // namespace engine
