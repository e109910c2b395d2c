/*
 * Turns a text and a font into placed letters and textured quads. The factories and setters store
 * their input and call relayout(), which looks up a glyph per code point, lets breakLines() cut
 * the text into lines, places the letters and sets the content size; draw() only transforms the
 * stored quads. codes_, glyphs_ and letters_ run in parallel and lines_ holds index ranges into
 * them, so a change to codes_ must be followed by relayout().
 */
#include "engine/graphics/Label.h"

#include <cmath>

#include "engine/core/DrawList.h"
#include "engine/graphics/BMFont.h"
#include "engine/graphics/LabelGlyph.h"
#include "engine/graphics/LabelText.h"
#include "engine/graphics/OutlineFont.h"

namespace engine {

namespace {

// A line exactly as wide as the wrap width must still fit it (measure the text, set the width).
constexpr float kWrapTolerance = 0.01f;

// A zero-width space marks where a text without spaces (Japanese, Chinese) may break.
constexpr char32_t kBreakMark = 0x200B;

bool isBreakSpace(char32_t code) {
    return code == U' ' || code == U'\t' || code == 0x3000 || code == kBreakMark;
}

// Sizes from callers: anything not a positive finite number means "none".
float positiveOrZero(float value) {
    return value > 0.0f && std::isfinite(value) ? value : 0.0f;
}

} // namespace

// Laying out the empty text at once gives even a bare label its one empty line, so
// getStringNumLines() is 1 from the start.
Label::Label() {
    setDefaultAnchor(Vec2(0.5f, 0.5f));
    relayout();
}

Label::~Label() = default;

std::unique_ptr<Label> Label::createWithBMFont(const std::string& fntFile, const std::string& text,
                                               TextHAlignment hAlignment, float maxLineWidth) {
    // The fields are filled directly rather than through the setters, so the text is laid out
    // once, after font, alignment and wrap width are in place.
    auto label = Node::create<Label>();
    label->fontName_ = fntFile;
    label->bmFont_ = BMFont::load(fntFile);
    label->hAlignment_ = hAlignment;
    label->maxLineWidth_ = positiveOrZero(maxLineWidth);
    label->text_ = text;
    decodeUtf8(label->text_, label->codes_);
    label->relayout();
    return label;
}

std::unique_ptr<Label> Label::createWithTTF(const std::string& fontFile, const std::string& text,
                                            float fontSize, Size dimensions, TextHAlignment hAlignment,
                                            TextVAlignment vAlignment) {
    auto label = Node::create<Label>();
    label->fontName_ = fontFile;
    label->outlineFont_ = OutlineFont::load(fontFile, fontSize);
    // The size comes from the loaded font, not from the argument, because load() caps large
    // requests. A failed load leaves 0.
    label->fontSize_ = label->outlineFont_ ? label->outlineFont_->getSize() : 0.0f;
    label->hAlignment_ = hAlignment;
    label->vAlignment_ = vAlignment;
    label->dimensions_ = Size(positiveOrZero(dimensions.width), positiveOrZero(dimensions.height));
    label->text_ = text;
    decodeUtf8(label->text_, label->codes_);
    label->relayout();
    return label;
}

void Label::setString(const std::string& utf8) {
    if (utf8 == text_) return;
    text_ = utf8;
    decodeUtf8(text_, codes_);
    relayout();
}

void Label::setAlignment(TextHAlignment hAlignment) {
    setAlignment(hAlignment, vAlignment_);
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment == hAlignment_ && vAlignment == vAlignment_) return;
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    relayout();
}

void Label::setLineHeight(float height) {
    // Normalising before the comparison makes -5 or NaN equal to a stored 0, so repeating such a
    // call lays nothing out; a raw NaN would differ from everything.
    height = positiveOrZero(height);
    if (height == lineHeight_) return;
    lineHeight_ = height;
    relayout();
}

float Label::getLineHeight() const {
    return lineHeight_ > 0.0f ? lineHeight_ : fontLineHeight();
}

void Label::setMaxLineWidth(float width) {
    width = positiveOrZero(width);
    if (width == maxLineWidth_) return;
    maxLineWidth_ = width;
    relayout();
}

void Label::setDimensions(float width, float height) {
    Size box(positiveOrZero(width), positiveOrZero(height));
    if (box == dimensions_) return;
    dimensions_ = box;
    relayout();
}

void Label::setLineBreakWithoutSpace(bool breakAnywhere) {
    if (breakAnywhere == breakAnywhere_) return;
    breakAnywhere_ = breakAnywhere;
    relayout();
}

// The pointer leads into letters_, which the next layout overwrites and may move, so it must not
// be kept across a change of text or settings.
const LabelLetter* Label::getLetter(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= letters_.size()) return nullptr;
    return &letters_[static_cast<size_t>(index)];
}

std::optional<Vec2> Label::getLetterPosition(int index) const {
    const LabelLetter* letter = getLetter(index);
    if (!letter) return std::nullopt;
    return letter->position;
}

// A null result only means no width and no quad: the code point keeps its place in glyphs_ and
// letters_, so letter indices still match the text.
const LabelGlyph* Label::glyphFor(char32_t code) {
    if (code < 0x20 || code == kBreakMark) return nullptr; // '\n', controls and marks take no room
    if (bmFont_) return bmFont_->glyphOrFallback(code);
    if (outlineFont_) return outlineFont_->findGlyph(code);
    return nullptr;
}

float Label::kerning(char32_t first, char32_t second) {
    if (first == 0) return 0.0f;
    if (bmFont_) return bmFont_->hasKerning() ? bmFont_->getKerning(first, second) : 0.0f;
    if (outlineFont_) return outlineFont_->hasKerning() ? outlineFont_->getKerning(first, second) : 0.0f;
    return 0.0f;
}

float Label::fontLineHeight() const {
    if (bmFont_) return bmFont_->getLineHeight();
    if (outlineFont_) return outlineFont_->getLineHeight();
    return 0.0f;
}

// Fills lines_ with [start, end) letter ranges and the width of each line's ink (trailing
// spaces excluded). Greedy: a letter that would pass wrapWidth starts a new line, at the last
// space of the line when there is one and word wrap applies, else right before the letter.
// Breaking without spaces keeps to the text's break marks when it has any, so that a marked
// text never splits a word; a text without marks breaks before any letter.
void Label::breakLines(float wrapWidth) {
    lines_.clear();
    const bool wordWrap = !breakAnywhere_ || codes_.find(kBreakMark) != std::u32string::npos;
    const int count = static_cast<int>(codes_.size());
    int start = 0;
    // pen includes the spaces passed so far, edge stops after the last letter, and edgeAtSpace
    // keeps the edge from before lastSpace, which becomes the line's width if it breaks there.
    float pen = 0.0f, edge = 0.0f, edgeAtSpace = 0.0f;
    char32_t previous = 0;
    int lastSpace = -1;
    bool ink = false; // a letter other than a space is on the line
    auto step = [&](int i, char32_t before) {
        const LabelGlyph* glyph = glyphs_[static_cast<size_t>(i)];
        return glyph ? kerning(before, codes_[static_cast<size_t>(i)]) + glyph->advance : 0.0f;
    };
    // A letter without a glyph ends the kerning chain. relayout() does the same when it places
    // letters; if the two differed, the widths measured here would not match the placed line.
    auto carried = [&](int i) {
        return glyphs_[static_cast<size_t>(i)] ? codes_[static_cast<size_t>(i)] : char32_t{0};
    };
    auto newLine = [&](int end, float width, int nextStart) {
        lines_.push_back({start, end, width});
        start = nextStart;
        pen = edge = 0.0f;
        previous = 0;
        lastSpace = -1;
        ink = false;
    };

    for (int i = 0; i < count; ++i) {
        const char32_t code = codes_[static_cast<size_t>(i)];
        if (code == U'\n') {
            // The '\n' belongs to the line it ends, so the ranges stay contiguous and every letter
            // falls in exactly one line.
            newLine(i + 1, edge, i + 1);
            continue;
        }
        if (isBreakSpace(code)) {
            // Leading spaces are no break point: breaking there would leave a line of nothing but
            // spaces.
            if (ink) {
                lastSpace = i;
                edgeAtSpace = edge;
            }
            pen += step(i, previous);
            previous = carried(i);
            continue;
        }
        float right = pen + step(i, previous);
        // Without the ink test a letter wider than wrapWidth would open new lines forever; with it
        // the letter stays on its line and sticks out.
        while (wrapWidth > 0.0f && ink && right > wrapWidth + kWrapTolerance) {
            if (wordWrap && lastSpace >= start) {
                // With advances of 10, no kerning and a width of 40, "aa bb" reaches 50 at the
                // second b: the first line takes letters 0 to 2 with width 20, the first b is
                // measured again to 10, and the second b ends at 20.
                const int wordStart = lastSpace + 1;
                newLine(wordStart, edgeAtSpace, wordStart);
                // The word so far moves down with this letter; measure it again from the margin.
                for (int j = wordStart; j < i; ++j) {
                    pen += step(j, previous);
                    previous = carried(j);
                    if (!isBreakSpace(codes_[static_cast<size_t>(j)])) {
                        edge = pen;
                        ink = true;
                    }
                }
            } else {
                // Reached when letters may break freely or the line has no usable space, as in a
                // word too wide for one line.
                newLine(i, edge, i);
            }
            right = pen + step(i, previous);
        }
        pen = right;
        edge = pen;
        previous = carried(i);
        ink = true;
    }
    // Pushed without a condition, so an empty text has one line and "ab\n" has two, the second
    // being the empty range from 3 to 3.
    lines_.push_back({start, count, edge});
}

void Label::relayout() {
    const size_t count = codes_.size();
    // Room for a short text to grow (a score gaining a digit, a row sum reaching 10) without
    // taking new memory mid-game; longer texts take what they need.
    constexpr size_t kRoom = 16;
    if (glyphs_.capacity() < kRoom) {
        codes_.reserve(kRoom);
        glyphs_.reserve(kRoom);
        letters_.reserve(kRoom);
        quads_.reserve(kRoom);
        lines_.reserve(4);
    }
    glyphs_.resize(count);
    for (size_t i = 0; i < count; ++i)
        glyphs_[i] = glyphFor(codes_[i]);

    breakLines(dimensions_.width > 0.0f ? dimensions_.width : maxLineWidth_);

    const float lineHeight = getLineHeight();
    const float textHeight = static_cast<float>(lines_.size()) * lineHeight;
    float widest = 0.0f;
    for (const Line& line : lines_)
        widest = std::max(widest, line.width);
    const float width = hasFont() ? (dimensions_.width > 0.0f ? dimensions_.width : widest) : 0.0f;
    const float height = hasFont() ? (dimensions_.height > 0.0f ? dimensions_.height : textHeight) : 0.0f;
    float top = height;
    // top is the y of the first line's upper edge. In a box 100 high, two lines of 20 start at
    // 100, 70 or 40 for Top, Center and Bottom; centred text taller than the box runs over both
    // edges evenly.
    if (vAlignment_ == TextVAlignment::Center) top = (height + textHeight) * 0.5f;
    if (vAlignment_ == TextVAlignment::Bottom) top = textHeight;

    letters_.resize(count);
    quads_.clear();
    for (size_t k = 0; k < lines_.size(); ++k) {
        const Line& line = lines_[k];
        const float lineTop = top - static_cast<float>(k) * lineHeight;
        float x = 0.0f;
        // In a width of 100, a line of 60 starts at 20 when centred and at 40 on the right.
        // Trailing spaces are not in line.width, so they run on past the aligned letters.
        if (hAlignment_ == TextHAlignment::Center) x = (width - line.width) * 0.5f;
        if (hAlignment_ == TextHAlignment::Right) x = width - line.width;
        char32_t previous = 0;
        for (int i = line.start; i < line.end; ++i) {
            const auto index = static_cast<size_t>(i);
            const char32_t code = codes_[index];
            const LabelGlyph* glyph = glyphs_[index];
            LabelLetter& letter = letters_[index];
            letter.code = code;
            letter.line = static_cast<int>(k);
            letter.drawn = false;
            float advance = 0.0f;
            if (glyph) {
                x += kerning(previous, code);
                advance = glyph->advance;
                previous = code;
                if (glyph->texture && glyph->width > 0.0f && glyph->height > 0.0f) {
                    GlyphQuad quad;
                    // offsetY runs down from the line's top while the rectangle starts at its
                    // bottom edge, hence both subtractions: top 40, offset 5 and height 20 put the
                    // bottom at 15.
                    quad.rect = Rect(x + glyph->offsetX, lineTop - glyph->offsetY - glyph->height,
                                     glyph->width, glyph->height);
                    quad.texture = glyph->texture;
                    quad.u0 = glyph->u0;
                    quad.v0 = glyph->v0;
                    quad.u1 = glyph->u1;
                    quad.v1 = glyph->v1;
                    quads_.push_back(quad);
                    letter.drawn = true;
                }
            } else {
                previous = 0;
            }
            letter.box = Rect(x, lineTop - lineHeight, advance, lineHeight);
            letter.position = Vec2(x + advance * 0.5f, lineTop - lineHeight * 0.5f);
            x += advance;
        }
    }
    // New glyphs were drawn only into the pages' pixel buffers; this hands changed pages to their
    // textures, once per layout instead of once per glyph. Without it new letters would stay
    // blank.
    if (outlineFont_) outlineFont_->commitPages();
    setContentSize(Size(width, height));
}

void Label::draw(DrawList& list, const AffineTransform& nodeToWorld, Color4B displayed) {
    for (const GlyphQuad& glyph : quads_) {
        Quad quad;
        quad.texture = glyph.texture;
        quad.color = displayed;
        const Rect& r = glyph.rect;
        const Vec2 bl = nodeToWorld.apply(Vec2(r.getMinX(), r.getMinY()));
        const Vec2 br = nodeToWorld.apply(Vec2(r.getMaxX(), r.getMinY()));
        const Vec2 tl = nodeToWorld.apply(Vec2(r.getMinX(), r.getMaxY()));
        const Vec2 tr = nodeToWorld.apply(Vec2(r.getMaxX(), r.getMaxY()));
        // v counts from the top of the texture while y goes up, so the lower corners take v1.
        quad.corners[0] = {bl.x, bl.y, glyph.u0, glyph.v1};
        quad.corners[1] = {br.x, br.y, glyph.u1, glyph.v1};
        quad.corners[2] = {tl.x, tl.y, glyph.u0, glyph.v0};
        quad.corners[3] = {tr.x, tr.y, glyph.u1, glyph.v0};
        list.add(quad);
    }
}

} // namespace engine
