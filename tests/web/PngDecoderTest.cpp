// The browser build decodes PNG files with its own reader. It must give exactly the pixels the
// desktop's libpng path gives, for every kind of PNG a tool may write, and refuse broken files
// without reading past them.

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backends/web/Inflate.h"
#include "engine/backends/web/PngDecoder.h"
#include "engine/core/Log.h"
#include "engine/graphics/PngImage.h"

namespace {

// Dynamic sets nothing in writePng, so zlib picks the block type itself there, while Stored asks
// for compression level 0 and Fixed rules out dynamic Huffman codes.
enum class Packing { Stored, Fixed, Dynamic };

// colourType uses PNG's own numbers: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA. The
// tests fill this struct by position, so the order of the fields must stay as it is.
struct ImageKind {
    int width, height, colourType, bitDepth;
    bool interlaced;
    Packing packing;
    bool transparency; // a tRNS chunk (types 0, 2 and 3)
};

std::string describe(const ImageKind& s) {
    std::ostringstream text;
    text << s.width << "x" << s.height << " type " << s.colourType << " depth " << s.bitDepth
         << (s.interlaced ? " interlaced" : "") << " packing " << static_cast<int>(s.packing)
         << (s.transparency ? " tRNS" : "");
    return text.str();
}

void appendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// Given in place of null, which would make libpng fall back on its default flush and treat the
// string as a FILE.
void noFlush(png_structp) {}

int channelsOf(int colourType) {
    switch (colourType) {
    case 0:
    case 3:
        return 1;
    case 2:
        return 3;
    case 4:
        return 2;
    default:
        return 4;
    }
}

// A PNG written by libpng: half noise (short matches, literal-heavy blocks), half smooth runs
// (long matches), every row filter in play.
std::string writePng(const ImageKind& s, uint32_t seed) {
    std::string file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, where setjmp then yields a non-zero
    // value. Both structs are freed, and the empty result lets the caller tell that no file was
    // made.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write " << describe(s);
        return {};
    }
    png_set_write_fn(png, &file, appendToString, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), s.bitDepth,
                 s.colourType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, PNG_ALL_FILTERS);
    if (s.packing == Packing::Stored) png_set_compression_level(png, 0);
    if (s.packing == Packing::Fixed) png_set_compression_strategy(png, Z_FIXED);
    std::mt19937 random(seed);
    const int maxSample = (1 << s.bitDepth) - 1;
    if (s.colourType == 3) {
        // At depth 4 this gives 16 - 1 = 15 entries while samples still reach 15, so index 15 has
        // no colour and both decoders must agree on what it becomes. Depth 1 keeps its two
        // entries.
        const int entries =
            std::min(256, 1 << s.bitDepth) - (s.bitDepth > 1 ? 1 : 0); // one index past the end
        std::vector<png_color> palette(static_cast<size_t>(entries));
        for (auto& c : palette)
            c = {static_cast<png_byte>(random()), static_cast<png_byte>(random()),
                 static_cast<png_byte>(random())};
        png_set_PLTE(png, info, palette.data(), entries);
        if (s.transparency) {
            // Shorter than the palette except at depth 1: 15 entries get 15 / 2 + 1 = 8 alpha
            // values. PNG treats the entries after the list as opaque, which a decoder has to fill
            // in.
            std::vector<png_byte> alpha(static_cast<size_t>(entries / 2 + 1));
            for (auto& a : alpha)
                a = static_cast<png_byte>(random());
            png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
        }
    } else if (s.transparency && (s.colourType == 0 || s.colourType == 2)) {
        png_color_16 key{};
        // Grey images use only this field of the key. At depth 8 it is 255 / 3 = 85, the same
        // value the row loop forces into roughly one sample in seven.
        key.gray = static_cast<png_uint_16>(maxSample / 3);
        key.red = static_cast<png_uint_16>(maxSample / 3);
        key.green = static_cast<png_uint_16>(maxSample / 2);
        key.blue = static_cast<png_uint_16>(maxSample);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_text comment{};
    comment.compression = PNG_TEXT_COMPRESSION_NONE;
    comment.key = const_cast<char*>("Comment");
    comment.text = const_cast<char*>("an ancillary chunk the reader skips");
    png_set_text(png, info, &comment, 1);
    png_write_info(png, info);
    if (s.bitDepth == 16) png_set_swap(png); // rows below hold samples in host order

    const int samples = s.width * channelsOf(s.colourType);
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(s.height));
    for (int y = 0; y < s.height; ++y) {
        std::vector<int> values(static_cast<size_t>(samples));
        for (int i = 0; i < samples; ++i) {
            const bool noisy = y < s.height / 2;
            // Rows of the lower half hold runs of five equal samples that step up by one: at depth
            // 2, row 7 starts with five 3s and then wraps to 0.
            int v = noisy ? static_cast<int>(random() % static_cast<uint32_t>(maxSample + 1))
                          : (i / 5 + y) % (maxSample + 1);
            // Now and then hit the transparent key exactly.
            if (s.transparency && random() % 7 == 0) v = maxSample / 3;
            values[static_cast<size_t>(i)] = v;
        }
        auto& row = rows[static_cast<size_t>(y)];
        if (s.bitDepth >= 8) {
            const int bytes = s.bitDepth / 8;
            row.resize(static_cast<size_t>(samples * bytes));
            for (int i = 0; i < samples; ++i) {
                if (bytes == 1) {
                    row[static_cast<size_t>(i)] = static_cast<png_byte>(values[static_cast<size_t>(i)]);
                } else {
                    auto v = static_cast<uint16_t>(values[static_cast<size_t>(i)]);
                    std::memcpy(&row[static_cast<size_t>(i) * 2], &v, 2);
                }
            }
        } else {
            // Rounded up to whole bytes: 13 samples of 1 bit take (13 + 7) / 8 = 2. The zero fill
            // matters because the loop only ORs bits in.
            row.assign(static_cast<size_t>((samples * s.bitDepth + 7) / 8), 0);
            for (int i = 0; i < samples; ++i) {
                const int bit = i * s.bitDepth;
                // Packs from the high end of the byte. At depth 2, sample 1 starts at bit 2 and
                // shifts left by 8 - 2 - 2 = 4, just below sample 0, which shifts by 6.
                row[static_cast<size_t>(bit / 8)] |=
                    static_cast<png_byte>(values[static_cast<size_t>(i)] << (8 - s.bitDepth - bit % 8));
            }
        }
    }
    // png_write_image needs all rows at once, since an interlaced image goes over them in several
    // passes. The pointers lead into rows, which must not be resized before the write.
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

// Quiet the libpng path's log lines for files that are broken on purpose.
class QuietLog {
public:
    QuietLog() {
        previous_ = engine::setLogSink([](engine::LogLevel, const std::string&) {});
    }
    ~QuietLog() { engine::setLogSink(previous_); }

private:
    engine::LogSink previous_;
};

// Lists the 15 pairs of colour type and bit depth that PNG allows, each with and without
// interlacing and in three packings: 90 plain images, 66 with a tRNS chunk and two extra sizes,
// 158 in all.
std::vector<ImageKind> everyKindOfPng() {
    const std::pair<int, int> kinds[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                                         {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    std::vector<ImageKind> specs;
    for (const auto& [type, depth] : kinds)
        for (bool interlaced : {false, true})
            for (Packing packing : {Packing::Stored, Packing::Fixed, Packing::Dynamic}) {
                // Types 4 and 6 carry a full alpha channel, and PNG forbids a tRNS chunk there.
                const bool keyed = type == 0 || type == 2 || type == 3;
                // Odd sizes leave some Adam7 passes empty and rows that end inside a byte.
                specs.push_back({13, 11, type, depth, interlaced, packing, false});
                if (keyed) specs.push_back({37, 29, type, depth, interlaced, packing, true});
            }
    // A single pixel belongs to the first Adam7 pass, so the other six are empty.
    specs.push_back({1, 1, 6, 8, true, Packing::Dynamic, false});
    // 300 x 200 x 4 = 240000 bytes of samples, far more than the 32 KB that deflate can look back.
    specs.push_back({300, 200, 6, 8, false, Packing::Dynamic, false});
    return specs;
}

TEST(PngDecoder, DecodesEveryKindOfPngAsLibpngDoes) {
    uint32_t seed = 1;
    for (const ImageKind& layout : everyKindOfPng()) {
        SCOPED_TRACE(describe(layout));
        const std::string file = writePng(layout, seed++);
        ASSERT_FALSE(file.empty());
        engine::DecodedImage expected, ours;
        ASSERT_TRUE(engine::decodePng(file, "libpng", expected));
        std::string reason;
        ASSERT_TRUE(engine::decodePngData(file, ours, reason)) << reason;
        EXPECT_EQ(ours.width, expected.width);
        EXPECT_EQ(ours.height, expected.height);
        ASSERT_EQ(ours.rgba.size(), expected.rgba.size());
        // Finds the offset of the first mismatch, so that a failure prints one number instead of
        // both buffers; dividing it by 4 gives the pixel. Equal buffers leave it at their size.
        size_t firstDifference = 0;
        while (firstDifference < ours.rgba.size() &&
               ours.rgba[firstDifference] == expected.rgba[firstDifference])
            ++firstDifference;
        EXPECT_EQ(firstDifference, ours.rgba.size()) << "first differing byte";
    }
}

TEST(PngDecoder, DecodesTheGamesOwnArtworkAsLibpngDoes) {
    // The last name does not end in .png, yet its bytes go to both decoders as a PNG like the
    // others.
    for (const char* name : {"common/sprites.png", "fonts/11FontShadow.png", "json/spine.pvr.ccz"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(NUMBREL_TEST_BINARY_DIR) + "/assets/" + name, std::ios::binary);
        ASSERT_TRUE(in) << "the generated assets are missing";
        std::stringstream bytes;
        bytes << in.rdbuf();
        engine::DecodedImage expected, ours;
        ASSERT_TRUE(engine::decodePng(bytes.str(), name, expected));
        std::string reason;
        ASSERT_TRUE(engine::decodePngData(bytes.str(), ours, reason)) << reason;
        EXPECT_EQ(ours.width, expected.width);
        EXPECT_EQ(ours.height, expected.height);
        EXPECT_TRUE(ours.rgba == expected.rgba);
    }
}

TEST(PngDecoder, RefusesEveryTruncationOfAFile) {
    const std::string file = writePng({23, 17, 6, 8, true, Packing::Dynamic, false}, 7);
    // Runs from the empty input to one byte short of the whole file, so even a cut inside the last
    // chunk's checksum must be refused and leave no pixels.
    for (size_t length = 0; length < file.size(); ++length) {
        engine::DecodedImage out;
        std::string reason;
        // A copy of exactly the prefix, so a read past it is caught by the sanitizers.
        const std::vector<char> prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(engine::decodePngData(std::string_view(prefix.data(), prefix.size()), out, reason))
            << "prefix of " << length << " bytes";
        EXPECT_TRUE(out.rgba.empty());
    }
}

// Offset of the first byte of the named chunk's data.
size_t chunkData(const std::string& file, const char* type) {
    size_t position = 8;
    while (position + 8 <= file.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(file.data() + position);
        const size_t length = (size_t{p[0]} << 24) | (size_t{p[1]} << 16) | (size_t{p[2]} << 8) | p[3];
        if (file.compare(position + 4, 4, type) == 0) return position + 8;
        // Steps over length, type and checksum, 4 bytes each, besides the data: IHDR at 8 holds 13
        // bytes, so the next chunk is at 8 + 12 + 13 = 33.
        position += 12 + length;
    }
    return std::string::npos;
}

// Recomputes a chunk's CRC after its data was edited. dataStart must come from chunkData, and the
// length field before it must be intact. For IHDR data at 16, the CRC covers the 17 bytes from 12,
// type and data but not the length, and is written at 29.
void fixChecksum(std::string& file, size_t dataStart) {
    const auto* p = reinterpret_cast<const unsigned char*>(file.data() + dataStart - 8);
    const size_t length = (size_t{p[0]} << 24) | (size_t{p[1]} << 16) | (size_t{p[2]} << 8) | p[3];
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(file.data() + dataStart - 4), static_cast<uInt>(length + 4));
    for (int i = 0; i < 4; ++i)
        file[dataStart + length + static_cast<size_t>(i)] = static_cast<char>((crc >> (24 - 8 * i)) & 0xff);
}

// Flips one bit per trial in the compressed data and repairs the chunk's CRC, so the inflater
// itself meets the damage. Either outcome passes, provided that a refusal gives a reason and an
// accepted image keeps 19 x 15 x 4 = 1140 bytes.
TEST(PngDecoder, DamagedImageDataIsRefusedOrKeepsItsSize) {
    const std::string good = writePng({19, 15, 2, 8, false, Packing::Dynamic, false}, 3);
    const size_t data = chunkData(good, "IDAT");
    ASSERT_NE(data, std::string::npos);
    std::mt19937 random(11);
    for (int trial = 0; trial < 400; ++trial) {
        std::string file = good;
        file[data + random() % 60] ^= static_cast<char>(1u << (random() % 8));
        fixChecksum(file, data);
        engine::DecodedImage out;
        std::string reason;
        if (engine::decodePngData(file, out, reason)) {
            EXPECT_EQ(out.width, 19);
            EXPECT_EQ(out.rgba.size(), size_t{19} * 15 * 4);
        } else {
            EXPECT_FALSE(reason.empty());
        }
    }
}

// Applies one kind of damage per case to a fresh copy of a valid file. Header cases that repair
// the CRC aim at the check of the value itself; the one that leaves it stale aims at the checksum.
TEST(PngDecoder, RefusesBrokenHeadersAndChecksums) {
    const std::string good = writePng({8, 8, 6, 8, false, Packing::Dynamic, false}, 5);
    const size_t header = chunkData(good, "IHDR");
    const size_t text = chunkData(good, "tEXt");
    const size_t data = chunkData(good, "IDAT");
    ASSERT_NE(text, std::string::npos);
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        bool accepted;
    };
    auto setHeaderByte = [header](size_t at, unsigned char value, bool fix) {
        return [header, at, value, fix](std::string& f) {
            f[header + at] = static_cast<char>(value);
            if (fix) fixChecksum(f, header);
        };
    };
    // Only the damaged tEXt chunk is accepted, since the picture does not depend on it. IHDR data
    // holds the width in bytes 0 to 3, bit depth at 8, colour type at 9 and interlacing at 12. The
    // image is 8 wide, so clearing byte 3 is enough for width 0.
    const Case cases[] = {
        {"width 0", setHeaderByte(3, 0, true), false},
        {"width 8193",
         [header](std::string& f) {
             f[header + 2] = 0x20;
             f[header + 3] = 0x01;
             fixChecksum(f, header);
         },
         false},
        {"bit depth 3", setHeaderByte(8, 3, true), false},
        {"colour type 5", setHeaderByte(9, 5, true), false},
        {"interlace method 2", setHeaderByte(12, 2, true), false},
        {"damaged header checksum", setHeaderByte(12, 1, false), false},
        {"damaged image data checksum", [data](std::string& f) { f[data] ^= 1; }, false},
        {"damaged comment checksum", [text](std::string& f) { f[text] ^= 1; }, true},
        {"no signature", [](std::string& f) { f[1] = 'Q'; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = good;
        c.damage(file);
        engine::DecodedImage out;
        std::string reason;
        EXPECT_EQ(engine::decodePngData(file, out, reason), c.accepted) << reason;
    }
}

std::string zlibCompress(const std::string& text, int level) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), level);
    out.resize(size);
    return out;
}

TEST(Inflate, RoundTripsAndChecksTheStream) {
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "tile " + std::to_string(i % 97) + (i % 13 == 0 ? "\n" : " ");
    for (int level : {0, 1, 9}) {
        SCOPED_TRACE(level);
        const std::string packed = zlibCompress(text, level);
        std::vector<uint8_t> out;
        // The limit equals the size of the text, so filling it exactly must not count as overflow.
        engine::InflateOutcome outcome = engine::inflateZlib(packed, text.size(), out);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        EXPECT_FALSE(outcome.overflowed);
        EXPECT_EQ(std::string(out.begin(), out.end()), text);

        // A limit short of the whole: what fits, and the overflow said.
        outcome = engine::inflateZlib(packed, 100, out);
        EXPECT_TRUE(outcome.ok && outcome.overflowed);
        // The vector still held the full text from the call before, so this also asks that a call
        // replaces the contents instead of appending.
        EXPECT_EQ(std::string(out.begin(), out.end()), text.substr(0, 100));

        std::string damagedSum = packed;
        // A zlib stream ends with the Adler-32 of its output. Flipping a bit there leaves the
        // blocks valid, so the refusal has to come from the final check.
        damagedSum.back() ^= 1;
        outcome = engine::inflateZlib(damagedSum, text.size(), out);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error, "the data check does not match");
    }
    std::vector<uint8_t> out;
    // A fixed block whose first code is a match: the distance points before the start.
    const std::string reachBack("\x78\x01\x03\x02\x00\x00\x00\x00\x01", 9);
    const engine::InflateOutcome outcome = engine::inflateZlib(reachBack, 100, out);
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(engine::inflateZlib(std::string("\x78\x9c", 2), 10, out).ok);
    // The two header bytes, read as one big-endian number, must be a multiple of 31. 0x789c =
    // 30876 = 31 x 996 is one; 0x789d is one more.
    EXPECT_FALSE(engine::inflateZlib(std::string("\x78\x9d\x01", 3), 10, out).ok) << "bad header check";
}

} // namespace

// Found by the data-pack fuzz target: a dynamic block whose code-length code leaves bit patterns
// unused. zlib refuses it ("invalid code lengths set"), so must we.
TEST(Inflate, RefusesACodeLengthCodeWithGaps) {
    const unsigned char stream[] = {
        0x78, 0xda, 0x4d, 0xd6, 0x31, 0x6e, 0x15, 0x31, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x31, 0x00, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x1a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0d, 0x49,
        0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x0d, 0x00, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x4e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x24, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x60, 0x31, 0x00, 0x00, 0xb5, 0xf0, 0x00, 0x2d, 0x00, 0x00, 0x00,
        0xe0, 0xd1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x0a, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x5c, 0x59, 0x4f, 0x75, 0x00, 0x00, 0x00,
        0x00, 0x04};
    std::vector<uint8_t> out;
    const engine::InflateOutcome outcome = engine::inflateZlib(
        std::string_view(reinterpret_cast<const char*>(stream), sizeof stream), 1 << 16, out);
    EXPECT_FALSE(outcome.ok);
    // A dynamic block describes its codes before its first symbol, so nothing may have been
    // written yet.
    EXPECT_TRUE(out.empty());
}
