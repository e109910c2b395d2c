#pragma once
// An outline font (TrueType/OpenType through FreeType; in the browser, the page's own fonts) at
// one size. Glyphs are rasterised the first time a label asks for them into shared glyph pages,
// so all labels of one font and size batch onto the same textures. Pages are fixed once made: a
// glyph's texture rectangle never moves, so labels laid out earlier stay valid when new glyphs
// arrive.
//
// A character the font's file lacks is drawn from the next font of a chain (DejaVu Sans Bold by
// default), on the font's own baseline and pages: a Chinese font without Latin letters or
// digits still shows "LEVEL 12". A character no font of the chain has shows the font's own box
// and is logged once.

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/LabelGlyph.h"

namespace engine {

class OutlineFont {
public:
    /// The font file fontFile at size points (the em size), shared per file and size. The file is
    /// looked up through FileUtils (also under "fonts/"), then in the system's font folders.
    /// "Neris-Black.otf" falls back to DejaVu Sans Bold with one log line. Null when no file is
    /// found or it cannot be opened (counted as a missing "font" asset) or size is not usable.
    static std::shared_ptr<OutlineFont> load(const std::string& fontFile, float size);
    /// Forgets every cached font and path lookup (labels keep the fonts they hold). For tests.
    static void clearCache();
    /// The fonts looked in, in order, for a character a font lacks. Fonts loaded afterwards use
    /// the new chain (the cache is cleared).
    static void setFallbackFonts(std::vector<std::string> fontFiles);
    static const std::vector<std::string>& getFallbackFonts();
    /// The language the texts are in (a tag such as "ja", "ko", "zh-CN", "zh-TW", "zh-Hant"), so
    /// that a font name drawn with regional glyph forms opens that region's face: Chinese in
    /// traditional script gets its own forms from the same font name as simplified. Kept as its
    /// writing system ("zh-Hans", "zh-Hant" or the primary subtag, lower case; "" for none). A
    /// change clears the cache, as the chain's does.
    static void setLanguage(const std::string& tag);
    static const std::string& getLanguage();

    ~OutlineFont();
    OutlineFont(const OutlineFont&) = delete;
    OutlineFont& operator=(const OutlineFont&) = delete;

    /// The glyph for code, rasterised on first use, from this font or the first font of the
    /// chain that has it; one that none has shows this font's own "missing" box. Never null.
    const LabelGlyph* findGlyph(char32_t code);
    /// Whether this font or a font of its chain has a glyph of its own for code.
    bool hasGlyph(char32_t code);
    /// Extra pen movement between the pair, points.
    float getKerning(char32_t first, char32_t second);
    bool hasKerning() const;
    /// Hands glyphs rasterised since the last call to their page textures (one copy per page
    /// touched). Labels call it after each layout.
    void commitPages();

    const std::string& getName() const;
    /// The file actually opened.
    const std::string& getPath() const;
    float getSize() const;
    /// Distance between baselines, points.
    float getLineHeight() const;
    /// Baseline below the line's top, points.
    float getAscender() const;
    /// Number of glyph page textures made so far.
    int getPageCount() const;

private:
    struct Impl;
    explicit OutlineFont(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
