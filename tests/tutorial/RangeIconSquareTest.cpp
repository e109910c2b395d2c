// The tutorial levels' first HUD square shows the tile range's icon: what the player sees of the
// icon (its art times its tint) must stand out from the square behind it.
#include <gtest/gtest.h>

#include <cmath>

#include "TutorialFixture.h"
#include "board/Hud.h"
#include "engine/graphics/Texture.h"

namespace {

// Works out the average colour that a sprite shows and uses it to compare the range icon with the
// square behind it, on each tutorial level. The average comes from the frame's own pixels in its
// texture, weighted by alpha and multiplied by the sprite's tint, so both a change of art and a
// change of tint can fail the test.
struct Shown {
    double r = 0, g = 0, b = 0;
};

// The alpha-weighted mean colour a sprite puts on screen: its frame's pixels times its tint.
Shown shownColour(const engine::Sprite* sprite) {
    const engine::SpriteFrame* frame = sprite->getSpriteFrame();
    Shown mean;
    // Without a frame or a texture the result is black.
    if (!frame || !frame->getTexture()) return mean;
    const engine::Texture* texture = frame->getTexture();
    const std::vector<uint8_t>& pixels = texture->getPixels();
    const engine::Rect rect = frame->getRect();
    // A rotated frame lies on its side in the texture, so a 40 by 20 frame covers 20 by 40 pixels
    // there.
    const int w = static_cast<int>(frame->isRotated() ? rect.size.height : rect.size.width);
    const int h = static_cast<int>(frame->isRotated() ? rect.size.width : rect.size.height);
    double weight = 0;
    for (int y = static_cast<int>(rect.origin.y); y < static_cast<int>(rect.origin.y) + h; ++y)
        for (int x = static_cast<int>(rect.origin.x); x < static_cast<int>(rect.origin.x) + w; ++x) {
            // Four bytes a pixel, row after row: in a texture 100 pixels wide, x 2 and y 1 start
            // at byte 4 * 102 = 408.
            const size_t at = 4 * (static_cast<size_t>(y) * static_cast<size_t>(texture->getPixelsWide()) +
                                   static_cast<size_t>(x));
            if (at + 3 >= pixels.size()) continue;
            const double a = pixels[at + 3] / 255.0;
            mean.r += a * pixels[at];
            mean.g += a * pixels[at + 1];
            mean.b += a * pixels[at + 2];
            weight += a;
        }
    // A fully transparent frame has no weight to divide by and also stays black.
    if (weight <= 0) return mean;
    const engine::Color3B tint = sprite->getColor();
    // A mean of 200 under a tint of 51 gives 200 * 51 / 255 = 40.
    mean.r = mean.r / weight * tint.r / 255.0;
    mean.g = mean.g / weight * tint.g / 255.0;
    mean.b = mean.b / weight * tint.b / 255.0;
    return mean;
}

class RangeIconSquare : public TutorialFixture, public ::testing::WithParamInterface<int> {};

TEST_P(RangeIconSquare, TheIconStandsOutFromItsSquare) {
    startLevel(GetParam());
    advance(1.0);
    ASSERT_FALSE(scene->probe().hud.modeIconSquares.empty());
    const engine::Sprite* square = scene->probe().hud.modeIconSquares.front();
    const auto* icon = dynamic_cast<const engine::Sprite*>(square->getChildByTag(PlayScene::kIconTag));
    // Must hold before shownColour, which reads the sprite without a null check.
    ASSERT_NE(icon, nullptr);
    const engine::SpriteFrame* frame = icon->getSpriteFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getName(), "minMax.png");

    const Shown a = shownColour(icon);
    const Shown b = shownColour(square);
    // The sum runs from 0 to 765. A gap of 50 in each channel gives exactly 150 and still fails.
    const double difference = std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
    EXPECT_GT(difference, 150.0) << "icon " << a.r << "," << a.g << "," << a.b << " on square " << b.r << ","
                                 << b.g << "," << b.b;
}

INSTANTIATE_TEST_SUITE_P(TutorialLevels, RangeIconSquare, ::testing::Values(0, 1, 2));

} // namespace
