// Bitmap fonts (.fnt text): a font file is data, so whatever it says, the font it gives must
// never send a label outside its pages.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/graphics/BMFont.h"
#include "engine/graphics/LabelGlyph.h"

namespace {

// The code points the text names after "id=", "first=" and "second=", to probe the font with.
std::vector<char32_t> namedCodePoints(std::string_view text) {
    std::vector<char32_t> codes;
    for (std::string_view key : {"id=", "first=", "second="}) {
        for (size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
            uint32_t code = 0;
            size_t i = at + key.size();
            for (int digits = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 7;
                 ++i, ++digits)
                code = code * 10 + static_cast<uint32_t>(text[i] - '0');
            codes.push_back(static_cast<char32_t>(code));
        }
    }
    return codes;
}

void checkGlyph(const engine::LabelGlyph& glyph) {
    FUZZ_CHECK(glyph.width >= 0 && glyph.height >= 0);
    FUZZ_CHECK(glyph.u0 >= 0 && glyph.u0 <= glyph.u1 && glyph.u1 <= 1);
    FUZZ_CHECK(glyph.v0 >= 0 && glyph.v0 <= glyph.v1 && glyph.v1 <= 1);
    FUZZ_CHECK(glyph.texture == nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    const std::shared_ptr<engine::BMFont> font = engine::BMFont::parse("fuzz.fnt", text);
    if (!font) return 0;

    FUZZ_CHECK(font->getLineHeight() >= 1);
    FUZZ_CHECK(font->getPageWidth() >= 1 && font->getPageHeight() >= 1);
    FUZZ_CHECK(font->getPageCount() >= 1 && font->getPageCount() <= 16);
    for (int id = 0; id < font->getPageCount(); ++id) {
        // The page is loaded beside the .fnt: its name must not lead anywhere else.
        const std::string& file = font->getPageFile(id);
        FUZZ_CHECK(!file.empty() && file.front() != '/');
        FUZZ_CHECK(file.find("..") == std::string::npos && file.find('\\') == std::string::npos);
    }
    const std::vector<char32_t> codes = namedCodePoints(text);
    // Every glyph comes from a line with an "id=".
    FUZZ_CHECK(font->getGlyphCount() <= codes.size());
    for (char32_t code : codes) {
        if (const engine::LabelGlyph* glyph = font->findGlyph(code)) checkGlyph(*glyph);
        if (const engine::LabelGlyph* glyph = font->glyphOrFallback(code)) checkGlyph(*glyph);
        static_cast<void>(font->getKerning(code, code));
    }
    return 0;
}
