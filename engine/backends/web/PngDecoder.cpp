/*
 * Decodes a PNG held in memory into RGBA8 pixels. decodePngData walks the chunks once, checking
 * their checksums, keeping the header, palette and transparency and joining the image data, which
 * inflateZlib then unpacks in one go. The rows are unfiltered in place, pass by pass, and reach
 * the picture by a plain copy or through RowConverter. Order matters: the header gives meaning to
 * what follows, and each row's filter may need the finished row above. The caller's image is
 * emptied at the start and filled only on success; a refusal leaves its cause in reason.
 */
#include "engine/backends/web/PngDecoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/backends/web/Inflate.h"

namespace engine {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Ancillary chunks beyond this are skipped unread; the image data may be as large as it needs.
constexpr size_t kLargestChunk = size_t{0x7fffffff};

// Each byte is widened before its shift, so a top byte of 0x80 or more does not land in the sign
// bit of an int.
uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Entry n is what eight single-bit steps make of byte n, so crc32() handles a byte per look-up.
// The table is built on the first call and kept.
const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Starting from all ones and inverting the end result are part of the CRC that PNG uses. Over the
// four type bytes of an empty IEND chunk it gives 0xae426082.
uint32_t crc32(const uint8_t* data, size_t size) {
    const auto& table = crcTable();
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

struct Header {
    uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    // A palette image has one channel, because its rows hold indices and not colours. The default
    // stands for type 6 alone, which holds only once validDepth() has refused unknown types.
    int channels() const {
        switch (colourType) {
        case 0:
            return 1;
        case 2:
            return 3;
        case 3:
            return 1;
        case 4:
            return 2;
        default:
            return 4;
        }
    }
    // Ranges from 1 to 64. Type 2 at depth 16 gives 3 * 16 = 48.
    int bitsPerPixel() const { return channels() * bitDepth; }
};

bool validDepth(int colourType, int depth) {
    switch (colourType) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

// The first pixel of a pass and the steps between its pixels, in the whole picture's coordinates.
// An image that is not interlaced is one pass with steps of 1, so both kinds go through the same
// loop.
struct Pass {
    uint32_t x0, y0, dx, dy;
};
constexpr Pass kWholeImage[1] = {{0, 0, 1, 1}};
// In an 8 by 8 square these passes hold 1, 1, 2, 4, 8, 16 and 32 pixels, 64 together, so each
// pixel arrives once.
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// Counts the pixels of one pass along an axis, rounding up. A width of 10 with start 4 and step 8
// gives (10 - 4 + 7) / 8 = 1. A width of 4 gives 0, and the test also keeps the unsigned
// subtraction from wrapping.
uint32_t passExtent(uint32_t size, uint32_t start, uint32_t step) {
    return size > start ? (size - start + step - 1) / step : 0;
}

// Rows are padded to a whole byte: ten 1-bit pixels take (10 + 7) / 8 = 2 bytes.
size_t rowBytes(uint32_t width, int bitsPerPixel) {
    return (static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel) + 7) / 8;
}

// Picks whichever of left, above and upper left is nearest to a + b - c. For 10, 20 and 12 that is
// 18, with distances 8, 2 and 6, so 20 is taken. Ties go to a, then b; another order would not
// undo what the encoder did. The sums need int, as they can leave the range of a byte.
uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    if (pb <= pc) return static_cast<uint8_t>(b);
    return static_cast<uint8_t>(c);
}

// Undoes one row's filter in place; previous is the unfiltered row above (zeros for the first).
bool unfilter(uint8_t type, uint8_t* row, const uint8_t* previous, size_t length, size_t stride) {
    // stride is the distance back to the matching byte of the pixel on the left, or 1 when pixels
    // are smaller than a byte. Sums wrap at 256, so 200 + 100 becomes 44. Going left to right
    // matters, since the filters that look left need bytes already restored.
    switch (type) {
    case 0:
        return true;
    case 1:
        // The first pixel has nothing to its left, so its bytes stand as they are.
        for (size_t i = stride; i < length; ++i)
            row[i] = static_cast<uint8_t>(row[i] + row[i - stride]);
        return true;
    case 2:
        for (size_t i = 0; i < length; ++i)
            row[i] = static_cast<uint8_t>(row[i] + previous[i]);
        return true;
    case 3:
        for (size_t i = 0; i < length; ++i) {
            const int left = i >= stride ? row[i - stride] : 0;
            // Added as int, so the carry is kept before halving: 255 and 254 average to 254.
            row[i] = static_cast<uint8_t>(row[i] + ((left + previous[i]) >> 1));
        }
        return true;
    case 4:
        for (size_t i = 0; i < length; ++i) {
            // Neighbours left of the row count as 0. For the first pixel paeth() then returns the
            // byte above.
            const int left = i >= stride ? row[i - stride] : 0;
            const int upperLeft = i >= stride ? previous[i - stride] : 0;
            row[i] = static_cast<uint8_t>(row[i] + paeth(left, previous[i], upperLeft));
        }
        return true;
    default:
        return false;
    }
}

struct Palette {
    Palette() {
        // With alpha at 255 from the start, a transparency chunk shorter than the palette leaves
        // the remaining entries opaque.
        for (size_t i = 3; i < rgba.size(); i += 4)
            rgba[i] = 255;
    }
    std::array<uint8_t, 256 * 4> rgba{}; // entries past the file's own are opaque black
    // Zero also means that no palette has been read; the chunk loop uses that to refuse a second
    // one and to notice a missing one.
    int size = 0;
};

struct Transparency {
    bool present = false;
    uint16_t gray = 0, red = 0, green = 0, blue = 0; // the one transparent colour (types 0 and 2)
};

// Keeps references to the header, palette and key, which must outlive it. Pixel numbers count
// within the row it is given, so for an interlaced image they are positions in the pass, not in
// the picture.
class RowConverter {
public:
    RowConverter(const Header& h, const Palette& palette, const Transparency& key)
        : h_(h), palette_(palette), key_(key) {}

    // Sample n (0-based) of a row of sub-byte or byte samples.
    uint32_t sample(const uint8_t* row, size_t n) const {
        // The leftmost sample sits in a byte's highest bits. At depth 2, sample 5 is in byte 1,
        // shifted down by 6 - 2 * 1 = 4. Samples of 16 bits are big-endian.
        switch (h_.bitDepth) {
        case 1:
            return (row[n >> 3] >> (7 - (n & 7))) & 1u;
        case 2:
            return (row[n >> 2] >> (6 - 2 * (n & 3))) & 3u;
        case 4:
            return (row[n >> 1] >> (4 - 4 * (n & 1))) & 15u;
        case 8:
            return row[n];
        default:
            return (uint32_t{row[2 * n]} << 8) | row[2 * n + 1];
        }
    }
    uint8_t to8(uint32_t value) const {
        // Multiplying repeats the bits across the byte, so the largest sample becomes 255: at
        // depth 2 a 2 becomes 0xaa, and at depth 4 a 3 becomes 0x33.
        switch (h_.bitDepth) {
        case 1:
            return value ? 255 : 0;
        case 2:
            return static_cast<uint8_t>(value * 0x55);
        case 4:
            return static_cast<uint8_t>(value * 0x11);
        case 8:
            return static_cast<uint8_t>(value);
        default:
            return static_cast<uint8_t>(value >> 8); // the high byte, as the desktop's reader keeps
        }
    }

    // Pixel x of the row, written as RGBA8.
    void pixel(const uint8_t* row, size_t x, uint8_t* out) const {
        switch (h_.colourType) {
        case 0: {
            const uint32_t g = sample(row, x);
            out[0] = out[1] = out[2] = to8(g);
            // Compared before to8(), at the file's own depth. At 16 bits 0x1234 and 0x1235 both
            // come out as 0x12, yet only the one equal to the key is transparent.
            out[3] = key_.present && g == key_.gray ? 0 : 255;
            break;
        }
        case 2: {
            const uint32_t r = sample(row, 3 * x), g = sample(row, 3 * x + 1), b = sample(row, 3 * x + 2);
            out[0] = to8(r);
            out[1] = to8(g);
            out[2] = to8(b);
            out[3] = key_.present && r == key_.red && g == key_.green && b == key_.blue ? 0 : 255;
            break;
        }
        case 3: {
            // The sample is an index, so it is not scaled. It is at most 255, which stays inside
            // the 256 entries even when the file's palette is shorter.
            const uint8_t* entry = &palette_.rgba[sample(row, x) * 4];
            out[0] = entry[0];
            out[1] = entry[1];
            out[2] = entry[2];
            out[3] = entry[3];
            break;
        }
        case 4: {
            out[0] = out[1] = out[2] = to8(sample(row, 2 * x));
            out[3] = to8(sample(row, 2 * x + 1));
            break;
        }
        default:
            for (int c = 0; c < 4; ++c)
                out[c] = to8(sample(row, 4 * x + static_cast<size_t>(c)));
            break;
        }
    }

private:
    const Header& h_;
    const Palette& palette_;
    const Transparency& key_;
};

// Returns false so that a caller can set the reason and leave in one statement.
bool refuse(std::string& reason, const char* why) {
    reason = why;
    return false;
}

} // namespace

bool decodePngData(std::string_view bytes, DecodedImage& out, std::string& reason) {
    out = DecodedImage{};
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 8 || !std::equal(kSignature, kSignature + 8, data)) return refuse(reason, "not a PNG file");

    Header h;
    Palette palette;
    Transparency key;
    std::string compressed;
    bool haveHeader = false, haveEnd = false, seenData = false, seenTransparency = false;
    size_t position = 8;
    while (!haveEnd) {
        // 12 bytes are the length, type and checksum of an empty chunk. position never passes
        // size, so the subtractions here cannot wrap. A file that stops before its IEND chunk ends
        // here too.
        if (size - position < 12) return refuse(reason, "file is truncated");
        const uint32_t length = bigEndian32(data + position);
        const uint8_t* type = data + position + 4;
        if (length > kLargestChunk || size - position - 12 < length)
            return refuse(reason, "file is truncated");
        const uint8_t* body = type + 4;
        // This bit makes an ASCII letter lower case, so an upper-case first letter marks a
        // critical chunk: IHDR is critical, tRNS is not.
        const bool critical = (type[0] & 0x20) == 0;
        // The checksum covers the type and the body but not the length, and stands right after the
        // body.
        const bool checksumOk = crc32(type, length + 4) == bigEndian32(body + length);
        // Moved on before anything below can continue, or a skipped chunk would be read again for
        // ever.
        position += 12 + static_cast<size_t>(length);
        const std::string_view name(reinterpret_cast<const char*>(type), 4);
        if (!checksumOk) {
            // A damaged ancillary chunk is only lost information; a damaged critical one is fatal.
            if (critical) return refuse(reason, "bad chunk checksum");
            continue;
        }
        // The branches below read h, for instance the bit depth that masks a key colour, so it
        // must be filled first.
        if (!haveHeader && name != "IHDR") return refuse(reason, "the header chunk is not first");
        if (name == "IHDR") {
            if (haveHeader || length != 13) return refuse(reason, "bad header chunk");
            h.width = bigEndian32(body);
            h.height = bigEndian32(body + 4);
            h.bitDepth = body[8];
            h.colourType = body[9];
            h.interlace = body[12];
            if (h.width == 0 || h.height == 0 || h.width > static_cast<uint32_t>(kMaxImageDimension) ||
                h.height > static_cast<uint32_t>(kMaxImageDimension))
                return refuse(reason, "image dimensions out of range");
            if (!validDepth(h.colourType, h.bitDepth)) return refuse(reason, "bad colour type or bit depth");
            if (body[10] != 0 || body[11] != 0 || h.interlace > 1)
                return refuse(reason, "unknown compression, filter or interlace method");
            haveHeader = true;
        } else if (name == "PLTE") {
            if (length % 3 != 0 || length == 0 || length > 256 * 3 || seenData || palette.size != 0)
                return refuse(reason, "bad palette");
            palette.size = static_cast<int>(length / 3);
            for (int i = 0; i < palette.size; ++i) {
                palette.rgba[static_cast<size_t>(i) * 4] = body[i * 3];
                palette.rgba[static_cast<size_t>(i) * 4 + 1] = body[i * 3 + 1];
                palette.rgba[static_cast<size_t>(i) * 4 + 2] = body[i * 3 + 2];
            }
        } else if (name == "tRNS") {
            // Ill-formed or repeated transparency is dropped, as the desktop's reader drops it.
            // A key colour only counts in the bits the samples have.
            const uint16_t mask = static_cast<uint16_t>(h.bitDepth == 16 ? 0xffff : (1 << h.bitDepth) - 1);
            const bool first = !seenTransparency && !seenData;
            // Set even if the chunk proves ill-formed below, so a later one is dropped in either
            // case.
            seenTransparency = true;
            if (!first) {
                continue;
            }
            // Needs the palette to have come already: with a size of 0 no length passes and the
            // chunk is dropped. Types 4 and 6 match no branch, as their pixels carry their own
            // alpha.
            if (h.colourType == 3 && length > 0 && length <= static_cast<uint32_t>(palette.size)) {
                for (uint32_t i = 0; i < length; ++i)
                    palette.rgba[i * 4 + 3] = body[i];
            } else if (h.colourType == 0 && length == 2) {
                key.present = true;
                // At depth 4 the mask is 15, so a stored 0x0123 becomes 3, a value a sample can
                // equal.
                key.gray = static_cast<uint16_t>(((body[0] << 8) | body[1]) & mask);
            } else if (h.colourType == 2 && length == 6) {
                key.present = true;
                key.red = static_cast<uint16_t>(((body[0] << 8) | body[1]) & mask);
                key.green = static_cast<uint16_t>(((body[2] << 8) | body[3]) & mask);
                key.blue = static_cast<uint16_t>(((body[4] << 8) | body[5]) & mask);
            }
        } else if (name == "IDAT") {
            seenData = true;
            // The chunks are slices of one zlib stream, cut at any byte, so they are joined before
            // inflating.
            compressed.append(reinterpret_cast<const char*>(body), length);
        } else if (name == "IEND") {
            haveEnd = true;
        } else if (critical) {
            return refuse(reason, "unknown critical chunk");
        }
    }
    if (!seenData) return refuse(reason, "no image data");
    if (h.colourType == 3 && palette.size == 0) return refuse(reason, "palette image without a palette");

    const Pass* passes = h.interlace ? kAdam7 : kWholeImage;
    const int passCount = h.interlace ? 7 : 1;
    const int bpp = h.bitsPerPixel();
    // Each row is preceded by one byte naming its filter. A 3 by 2 RGBA8 image needs 2 * (1 + 12)
    // = 26 bytes. Passes without pixels add nothing, not even filter bytes.
    size_t expected = 0;
    for (int p = 0; p < passCount; ++p) {
        const uint32_t w = passExtent(h.width, passes[p].x0, passes[p].dx);
        const uint32_t rows = passExtent(h.height, passes[p].y0, passes[p].dy);
        if (w != 0 && rows != 0) expected += static_cast<size_t>(rows) * (1 + rowBytes(w, bpp));
    }
    std::vector<uint8_t> raw;
    const InflateOutcome inflated = inflateZlib(compressed, expected, raw);
    // More data than the rows need is ignored, as the desktop's reader ignores it.
    if (!inflated.ok) {
        reason = "image data: " + inflated.error;
        return false;
    }
    // A stream can end cleanly and still be short. The row loop indexes raw without further checks
    // and depends on this one.
    if (raw.size() < expected) return refuse(reason, "not enough image data");

    DecodedImage image;
    image.width = static_cast<int>(h.width);
    image.height = static_cast<int>(h.height);
    // Zeroed by copies of a zero block: the page is built for size, and there an element-wise
    // fill of a sheet's megabytes costs more than its decoding.
    static constexpr uint8_t kZeros[16384] = {};
    const size_t pixelBytes = static_cast<size_t>(h.width) * h.height * 4;
    image.rgba.reserve(pixelBytes);
    // The last insert is trimmed to fit: 40000 bytes take two blocks of 16384 and one of 7232.
    while (image.rgba.size() < pixelBytes)
        image.rgba.insert(image.rgba.end(), kZeros,
                          kZeros + std::min(sizeof kZeros, pixelBytes - image.rgba.size()));
    const RowConverter convert(h, palette, key);
    // The filters work on bytes, so pixels smaller than a byte use the byte before: 1 bit gives
    // max(1, 0) = 1, while 48 bits give 6.
    const size_t stride = static_cast<size_t>(std::max(1, bpp / 8));
    // Runs on through all the passes. The loop must skip and advance just as the sum for expected
    // did, or rows would be read from the wrong place.
    size_t offset = 0;
    for (int p = 0; p < passCount; ++p) {
        const uint32_t w = passExtent(h.width, passes[p].x0, passes[p].dx);
        const uint32_t rows = passExtent(h.height, passes[p].y0, passes[p].dy);
        if (w == 0 || rows == 0) continue;
        const size_t length = rowBytes(w, bpp);
        // Each pass is filtered as an image of its own, so its first row sees zeros above it and
        // not the last row of the pass before.
        std::vector<uint8_t> zeros(length, 0);
        const uint8_t* previous = zeros.data();
        for (uint32_t r = 0; r < rows; ++r) {
            uint8_t* row = raw.data() + offset + 1;
            if (!unfilter(raw[offset], row, previous, length, stride))
                return refuse(reason, "bad row filter");
            const size_t y = passes[p].y0 + static_cast<size_t>(r) * passes[p].dy;
            // A horizontal step of 1 means the row spans the full width without gaps, as in an
            // image that is not interlaced or in the last interlaced pass. Other passes must place
            // their pixels one by one.
            if (h.colourType == 6 && h.bitDepth == 8 && passes[p].dx == 1) {
                // Already RGBA8, as the game's own artwork is: the row goes over as it is.
                std::copy_n(row, length, &image.rgba[y * h.width * 4]);
                previous = row;
                offset += 1 + length;
                continue;
            }
            for (uint32_t i = 0; i < w; ++i) {
                // From the place in the pass to the column in the picture: in the second pass, i =
                // 1 lands at 4 + 1 * 8 = 12.
                const size_t x = passes[p].x0 + static_cast<size_t>(i) * passes[p].dx;
                convert.pixel(row, i, &image.rgba[(y * h.width + x) * 4]);
            }
            // Points into raw, where the row now stands unfiltered. raw must not be resized while
            // the loop runs.
            previous = row;
            offset += 1 + length;
        }
    }
    // Reached only when all rows are done, so a bad filter in a late row leaves out empty and not
    // half drawn.
    out = std::move(image);
    return true;
}

} // namespace engine
