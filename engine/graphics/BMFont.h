#pragma once
// A bitmap font in the AngelCode text format (.fnt): glyph rectangles on one or more page images,
// advances and kerning pairs. Fonts are parsed once and shared by every label that names them.
//
// The parser is strict because the file is data, not code: a malformed or cut-off file is refused
// with a log line naming the file and the line, and a glyph whose rectangle leaves its page is
// dropped, so nothing downstream ever samples outside a page.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/graphics/LabelGlyph.h"

namespace engine {

class Texture;

class BMFont {
public:
    /// Parses .fnt text. `name` only labels log lines. Page images are not loaded: glyphs have
    /// no texture until attachPage(). Null when the text is malformed (one log line says why).
    static std::shared_ptr<BMFont> parse(const std::string& name, std::string_view text);

    /// The font named fntFile (looked up through FileUtils), with its pages loaded from the
    /// .fnt's folder through the TextureCache. Shared and cached by name. Null when the file is missing or
    /// malformed; both count as a missing "font" asset.
    static std::shared_ptr<const BMFont> load(const std::string& fntFile);
    /// Forgets every cached font (labels keep the fonts they hold). For tests.
    static void clearCache();

    /// The glyph of a code point, or null when the font has none.
    const LabelGlyph* findGlyph(char32_t code) const;
    /// The glyph to show for code: its own, else U+FFFD, else '?', else null. Logs the first
    /// miss of each code point once per font.
    const LabelGlyph* glyphOrFallback(char32_t code) const;
    /// Extra pen movement between the pair, points (usually negative).
    float getKerning(char32_t first, char32_t second) const;
    bool hasKerning() const { return !kernings_.empty(); }

    const std::string& getName() const { return name_; }
    float getLineHeight() const { return lineHeight_; }
    float getBase() const { return base_; }
    int getPageWidth() const { return scaleW_; }
    int getPageHeight() const { return scaleH_; }
    int getPageCount() const { return static_cast<int>(pageFiles_.size()); }
    /// The image file of page id, relative to the .fnt's folder.
    const std::string& getPageFile(int id) const { return pageFiles_.at(static_cast<size_t>(id)); }
    size_t getGlyphCount() const { return glyphs_.size(); }

    /// Gives the glyphs of page id their texture (not owned).
    void attachPage(int id, const Texture* texture);

private:
    struct Glyph {
        LabelGlyph glyph;
        int page = 0;
    };
    friend class BMFontParser;

    std::string name_;
    float lineHeight_ = 0.0f;
    float base_ = 0.0f;
    int scaleW_ = 0;
    int scaleH_ = 0;
    std::vector<std::string> pageFiles_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::unordered_map<uint64_t, float> kernings_;
    // Shared with the TextureCache, so clearing the cache never frees a page under a label.
    std::vector<std::shared_ptr<Texture>> pages_;
    mutable std::unordered_set<char32_t> reportedMissing_;
};

} // namespace engine
