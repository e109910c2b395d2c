#pragma once
// A text label: a bitmap-font (.fnt) or outline-font (FreeType) text node. The text is UTF-8;
// it is laid out whenever the text or a layout setting changes (never per frame) and the content
// size follows the layout, so a caller may measure right after setString().
//
// Layout rules, in points and node space (origin bottom left, y up):
// - Lines end at '\n' and, when a wrap width is set, where the next letter would pass it. Word
//   wrap breaks after a space; a word wider than the whole width breaks between letters. With
//   setLineBreakWithoutSpace(true) (Chinese, Japanese) any letter may start a new line, unless
//   the text marks its break points with zero-width spaces (U+200B): then only those and spaces
//   break it, as spaces do in word wrap, and a marked word stays whole.
//   Spaces at a break stay at the end of their line and count for neither width nor alignment.
// - Content size: width = the box width when dimensions are set, else the widest line;
//   height = the box height when set, else number of lines x line height. An empty text is one
//   empty line (width 0, one line high). With no font the label keeps its text but measures
//   zero.
// - Letters: index n is the n-th code point of the text, every code point counted, spaces and
//   '\n' included ("ab\ncd": 'c' is letter 3). Malformed UTF-8 counts as U+FFFD letters, one
//   for each maximal subpart (engine/core/Utf8.h).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Types.h"

namespace engine {

class BMFont;
class OutlineFont;
struct LabelGlyph;
class Texture;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

/// Where one letter of the laid-out text sits.
struct LabelLetter {
    char32_t code = 0; // the code point (U+FFFD for a malformed byte)
    int line = 0;      // 0 = the first line
    /// The letter's cell in node space: its advance from the pen, the full height of its line.
    /// A '\n' has a zero-width cell at the end of its line.
    Rect box;
    /// Centre of the cell: where to put something that covers the letter.
    Vec2 position;
    bool drawn = false; // has a visible glyph quad
};

class Label : public Node {
public:
    Label();
    ~Label() override;

    /// A bitmap-font label. fntFile is found through FileUtils; when it is missing or malformed
    /// the label still works, measuring zero (reported once as a missing "font" asset).
    /// maxLineWidth > 0 wraps lines at that width, points.
    static std::unique_ptr<Label> createWithBMFont(const std::string& fntFile, const std::string& text,
                                                   TextHAlignment hAlignment = TextHAlignment::Left,
                                                   float maxLineWidth = 0.0f);
    /// An outline-font label at fontSize points. A non-zero dimensions makes a fixed box: width
    /// wraps, text is aligned inside it (a zero height means "as tall as the text").
    static std::unique_ptr<Label> createWithTTF(const std::string& fontFile, const std::string& text,
                                                float fontSize, Size dimensions = Size(),
                                                TextHAlignment hAlignment = TextHAlignment::Left,
                                                TextVAlignment vAlignment = TextVAlignment::Top);

    // --- Text -----------------------------------------------------------------------------
    void setString(const std::string& utf8);
    /// The text as given, bytes unchanged.
    const std::string& getString() const { return text_; }
    /// Number of letters (code points).
    int getStringLength() const { return static_cast<int>(codes_.size()); }
    /// Number of laid-out lines (at least 1).
    int getStringNumLines() const { return static_cast<int>(lines_.size()); }

    // --- Layout settings ------------------------------------------------------------------
    void setAlignment(TextHAlignment hAlignment);
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, vAlignment_); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(hAlignment_, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }
    /// Distance between lines, points. Zero, negative or non-finite restores the font's own.
    void setLineHeight(float height);
    float getLineHeight() const;
    /// Wrap width without a fixed box (content width stays the widest line); 0 = no wrap.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    /// Fixed box, points; 0 in a direction means "follow the text". A box width wraps lines and
    /// takes precedence over the max line width.
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    /// The box width alone (keeps the box height).
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    float getWidth() const { return dimensions_.width; }
    void setHeight(float height) { setDimensions(dimensions_.width, height); }
    float getHeight() const { return dimensions_.height; }
    /// Lets any letter start a new line (texts without spaces between words), or only a marked
    /// break point (U+200B) in a text that has them.
    void setLineBreakWithoutSpace(bool breakAnywhere);
    bool isLineBreakWithoutSpace() const { return breakAnywhere_; }

    // --- Letters --------------------------------------------------------------------------
    /// Letter index (see the layout rules above), or null when out of range.
    const LabelLetter* getLetter(int index) const;
    /// Centre of letter index in node space, or nothing when out of range.
    std::optional<Vec2> getLetterPosition(int index) const;

    // --- Font -----------------------------------------------------------------------------
    bool hasFont() const { return bmFont_ || outlineFont_; }
    bool isOutlineFont() const { return outlineFont_ != nullptr; }
    /// The font file name as asked for.
    const std::string& getFontName() const { return fontName_; }
    /// The outline font size, points; 0 for bitmap fonts.
    float getTTFFontSize() const { return fontSize_; }

    /// Number of glyph quads draw() appends.
    size_t getQuadCount() const { return quads_.size(); }
    void draw(DrawList& list, const AffineTransform& nodeToWorld, Color4B displayed) override;

private:
    struct GlyphQuad {
        Rect rect; // node space
        const Texture* texture = nullptr;
        float u0, v0, u1, v1;
    };
    struct Line {
        int start = 0; // first letter
        int end = 0;   // one past the last letter
        float width = 0.0f;
    };

    const LabelGlyph* glyphFor(char32_t code);
    float kerning(char32_t first, char32_t second);
    float fontLineHeight() const;
    void breakLines(float wrapWidth);
    void relayout();

    std::string text_;
    std::u32string codes_;
    std::string fontName_;
    float fontSize_ = 0.0f;
    std::shared_ptr<const BMFont> bmFont_;
    std::shared_ptr<OutlineFont> outlineFont_;

    TextHAlignment hAlignment_ = TextHAlignment::Left;
    TextVAlignment vAlignment_ = TextVAlignment::Top;
    float lineHeight_ = 0.0f; // 0 = the font's
    float maxLineWidth_ = 0.0f;
    Size dimensions_;
    bool breakAnywhere_ = false;

    // Layout results, rebuilt in place (their storage is kept between layouts).
    std::vector<Line> lines_;
    std::vector<LabelLetter> letters_;
    std::vector<GlyphQuad> quads_;
    std::vector<const LabelGlyph*> glyphs_; // per letter, from the last layout
};

} // namespace engine
