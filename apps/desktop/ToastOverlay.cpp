/*
 * Shows one message at a time over the game, as a label on a dark backdrop, either timed with a
 * fade or steady until replaced. Both ways of showing drop the old message, then build the new
 * nodes; append, called with the time passed, ages them and draws them straight into the draw
 * list, without a parent node.
 */
#include "ToastOverlay.h"

#include <algorithm>

#include "engine/core/DrawList.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/LayerColor.h"

namespace desktop {
namespace {

// Latin and Cyrillic texts read best in DejaVu; Korean needs its Hangul face and anything else
// from the CJK blocks up the fallback face that has those characters. Digits and Latin letters in
// either come from the outline fonts' chain.
const char* fontFor(const std::string& text) {
    // One Hangul character decides at once, even after other CJK ones; the flag only counts once
    // the whole text has been read.
    bool cjk = false;
    for (size_t at = 0; at < text.size();) {
        const engine::Utf8Char c = engine::decodeUtf8Char(text, at);
        at += c.length;
        if ((c.code >= 0xAC00 && c.code <= 0xD7AF) || (c.code >= 0x1100 && c.code <= 0x11FF) ||
            (c.code >= 0x3130 && c.code <= 0x318F))
            return "UnDotumBold.ttf";
        // The replacement character lies above 0x2E80 too, so without this exception a malformed
        // byte in a Latin text would switch the font.
        if (c.code >= 0x2E80 && c.code != engine::kReplacementCharacter) cjk = true;
    }
    return cjk ? "DroidSansFallback.ttf" : "DejaVuSans-Bold.ttf";
}

} // namespace

ToastOverlay::ToastOverlay() = default;
ToastOverlay::~ToastOverlay() = default;

void ToastOverlay::drop() {
    label_.reset();
    backdrop_.reset();
    text_.clear();
    age_ = 0.0;
    steady_ = false;
}

void ToastOverlay::show(const std::string& text, engine::Size gameSize) {
    // Dropping comes before the checks, so an empty text or a game of no size still clears the
    // message on show.
    drop();
    if (text.empty() || gameSize.width <= 0 || gameSize.height <= 0) return;
    build(text, gameSize, std::max(12.0f, gameSize.width / 24.0f), gameSize.height * 0.12f);
}

void ToastOverlay::showSteady(const std::string& text, engine::Size gameSize) {
    drop();
    if (text.empty() || gameSize.width <= 0 || gameSize.height <= 0) return;
    // Below the board and its buttons, out of the way of play.
    const float fontSize = std::max(10.0f, gameSize.width / 34.0f);
    build(text, gameSize, fontSize, fontSize * 1.2f);
    // Set after build because drop has reset it, and only if a label was made.
    steady_ = label_ != nullptr;
}

void ToastOverlay::build(const std::string& text, engine::Size gameSize, float fontSize, float centreY) {
    const float wrap = gameSize.width * 0.8f;
    label_ = engine::Label::createWithTTF(fontFor(text), text, fontSize, engine::Size(wrap, 0.0f),
                                          engine::TextHAlignment::Center, engine::TextVAlignment::Top);
    if (!label_) {
        engine::log("toast: %s", text.c_str());
        return;
    }
    text_ = text;
    const engine::Vec2 centre(gameSize.width * 0.5f, centreY);
    label_->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label_->setPosition(centre);
    const engine::Size textSize = label_->getContentSize();
    const float padding = fontSize * 0.6f;
    // For a game 480 wide with font size 20, the padding is 12: a full line of 384 gives 408,
    // under the cap of 432.
    const float width = std::min(gameSize.width * 0.9f, textSize.width + 2 * padding);
    const float height = textSize.height + 2 * padding;
    backdrop_ = engine::LayerColor::create(engine::Color4B(30, 30, 30, 220), width, height);
    if (backdrop_) backdrop_->setPosition(centre.x - width * 0.5f, centre.y - height * 0.5f);
}

void ToastOverlay::append(engine::DrawList& list, double dt) {
    if (!label_) return;
    age_ += dt;
    // Past this check a timed message has time left, so fadeOut stays above zero and the cast to
    // uint8_t below never sees a negative number from it.
    if (!steady_ && age_ >= kShowSeconds) {
        drop();
        return;
    }
    const double fadeIn = std::min(1.0, age_ / kFadeSeconds);
    const double fadeOut = steady_ ? 1.0 : std::min(1.0, (kShowSeconds - age_) / kFadeSeconds);
    // The smaller fade wins: halfway through the fade-in, 255 * 0.5 is cut to 127.
    const auto opacity = static_cast<uint8_t>(255.0 * std::min(fadeIn, fadeOut));
    const engine::AffineTransform world = engine::AffineTransform::identity();
    // The backdrop goes into the list first so that the text is drawn over it.
    if (backdrop_) backdrop_->visit(list, world, opacity, engine::Color3B::white());
    label_->visit(list, world, opacity, engine::Color3B::white());
}

} // namespace desktop
