// The outline fonts the build cuts to the characters the game draws (tools/assetgen/fontsubset.py)
// rasterise every listed character exactly as the system's whole fonts do, at label sizes from a
// small phone's to a tablet's, with the flags the engine's faces use: the pictures stay the same.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

const std::string kBuild = NUMBREL_TEST_BINARY_DIR;

std::vector<char32_t> listedCharacters() {
    std::ifstream in(kBuild + "/fonts/glyphs.txt");
    std::vector<char32_t> codes;
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("U+", 0) == 0)
            codes.push_back(static_cast<char32_t>(std::stoul(line.substr(2), nullptr, 16)));
    return codes;
}

// Where a cut font came from: the system file ("file.ttc#N": face N of a collection) and, where
// it stands in for a face of another line height, the line it was given (ems above and below).
struct Source {
    std::string path;
    double ascent = 0, descent = 0; // 0, 0: the file's own line
};

// Font name -> where it came from.
std::map<std::string, Source> sources() {
    std::ifstream in(kBuild + "/fonts/sources.txt");
    std::map<std::string, Source> found;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        Source source;
        if (!(fields >> name >> source.path)) continue;
        fields >> source.ascent >> source.descent;
        found[name] = source;
    }
    return found;
}

struct Face {
    FT_Face face = nullptr;
    Face(FT_Library library, std::string path) {
        long index = 0;
        if (const size_t mark = path.rfind('#'); mark != std::string::npos) {
            index = std::stol(path.substr(mark + 1));
            path.erase(mark);
        }
        if (FT_New_Face(library, path.c_str(), index, &face) != 0) face = nullptr;
    }
    ~Face() {
        if (face) FT_Done_Face(face);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
};

// Everything a label takes from one character: its bitmap, where it sits and how far it moves.
std::string picture(FT_Face face, char32_t code) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) return "none";
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0) return "unloadable";
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    std::string out = std::to_string(slot->bitmap_left) + "," + std::to_string(slot->bitmap_top) + "," +
                      std::to_string(slot->advance.x) + "," + std::to_string(bitmap.width) + "x" +
                      std::to_string(bitmap.rows) + ":";
    const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    for (unsigned row = 0; row < bitmap.rows; ++row)
        out.append(reinterpret_cast<const char*>(bitmap.buffer) + static_cast<ptrdiff_t>(row) * pitch,
                   static_cast<size_t>(pitch));
    return out;
}

} // namespace

TEST(CutFonts, EveryListedCharacterDrawsAsInTheWholeFont) {
    const std::vector<char32_t> codes = listedCharacters();
    const std::map<std::string, Source> whole = sources();
    ASSERT_GT(codes.size(), 95u) << "the build's list of characters (build numbrel_assets)";
    ASSERT_EQ(whole.size(), 5u) << "the build's list of cut fonts";
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const auto& [name, source] : whole) {
        SCOPED_TRACE(name);
        Face cut(library, kBuild + "/assets/fonts/" + name), full(library, source.path);
        ASSERT_TRUE(cut.face && full.face);
        const bool ownLine = source.ascent == 0 && source.descent == 0;
        if (!ownLine) {
            // The line it was given, in font units, and nothing else moved.
            const double em = cut.face->units_per_EM;
            EXPECT_EQ(cut.face->ascender, std::lround(source.ascent * em));
            EXPECT_EQ(cut.face->descender, -std::lround(source.descent * em));
            EXPECT_EQ(cut.face->height, cut.face->ascender - cut.face->descender);
            EXPECT_EQ(cut.face->units_per_EM, full.face->units_per_EM);
        }
        // Sizes in 26.6 points as labels ask for them: small phone captions up to tablet titles.
        for (long size : {12 * 64L, 17 * 64L + 19, 27 * 64L, 40 * 64L + 32, 72 * 64L}) {
            ASSERT_EQ(FT_Set_Char_Size(cut.face, 0, size, 72, 72), 0);
            ASSERT_EQ(FT_Set_Char_Size(full.face, 0, size, 72, 72), 0);
            if (ownLine) {
                EXPECT_EQ(cut.face->size->metrics.ascender, full.face->size->metrics.ascender);
                EXPECT_EQ(cut.face->size->metrics.height, full.face->size->metrics.height);
            }
            int differ = 0;
            for (char32_t code : codes) {
                if (picture(cut.face, code) != picture(full.face, code) && ++differ <= 5)
                    ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(code) << std::dec << " at "
                                  << size / 64.0 << " points";
            }
            EXPECT_EQ(differ, 0) << size / 64.0 << " points";
            // The kerning FreeType reads, for the pairs of the game's own alphabet.
            if (FT_HAS_KERNING(full.face)) {
                EXPECT_TRUE(FT_HAS_KERNING(cut.face));
                for (char32_t a = 0x20; a < 0x7F; ++a)
                    for (char32_t b = 0x20; b < 0x7F; ++b) {
                        FT_Vector dc{}, df{};
                        FT_Get_Kerning(cut.face, FT_Get_Char_Index(cut.face, a),
                                       FT_Get_Char_Index(cut.face, b), FT_KERNING_DEFAULT, &dc);
                        FT_Get_Kerning(full.face, FT_Get_Char_Index(full.face, a),
                                       FT_Get_Char_Index(full.face, b), FT_KERNING_DEFAULT, &df);
                        ASSERT_EQ(dc.x, df.x) << static_cast<char>(a) << static_cast<char>(b);
                    }
            }
        }
    }
    FT_Done_FreeType(library);
}
