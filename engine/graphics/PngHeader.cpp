/*
 * Checks a PNG's structure and reads its pixel dimensions without decompressing anything.
 * readPngHeader tests the signature, then checkChunks walks the chunks from the first one to IEND,
 * taking width and height from the header chunk on the way. Pixel data is not examined, and only
 * the header chunk's checksum is compared. A refusal is logged under the caller's name for the
 * file.
 */
#include "engine/graphics/PngHeader.h"

#include <cstdint>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/graphics/PngImage.h"

namespace engine {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Chunk lengths are 31-bit numbers; the decoders refuse anything larger.
constexpr uint32_t kLargestChunk = 0x7fffffffu;

uint32_t bigEndian32(const unsigned char* p) {
    // Each byte is widened before its shift: a plain byte would promote to signed int, where 0x80
    // or more shifted by 24 reaches the sign bit.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Seventeen bytes once per file: a table would cost more than it saves.
uint32_t crc32(const unsigned char* data, size_t size) {
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

bool validDepth(int colourType, int bitDepth) {
    switch (colourType) {
    case 0: // grey
        return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
    case 3: // palette
        return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    case 2: // RGB
    case 4: // grey and alpha
    case 6: // RGBA
        return bitDepth == 8 || bitDepth == 16;
    default:
        return false;
    }
}

// Empty when the header and chunk sequence are sound; else the reason.
const char* checkChunks(const unsigned char* data, size_t size, PngHeader& out) {
    // The caller has matched the signature already, so size is at least 8 and the first
    // subtraction below cannot wrap.
    size_t position = sizeof kSignature;
    bool first = true;
    bool sawData = false;
    for (;;) {
        // Twelve bytes frame each chunk: length, type and checksum, four each.
        if (size - position < 12) return "file is truncated";
        const uint32_t length = bigEndian32(data + position);
        if (length > kLargestChunk) return "chunk length out of range";
        // Compared by subtraction, so a huge length cannot overflow a sum; it also keeps position
        // within size for the next round.
        if (size - position - 12 < length) return "file is truncated";
        const unsigned char* type = data + position + 4;
        const unsigned char* body = type + 4;
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0) return "the header chunk is not first";
            if (length != 13) return "bad header chunk";
            // The checksum covers type and body, 4 + 13 = 17 bytes, and is stored right after the
            // body.
            if (crc32(type, 4 + length) != bigEndian32(body + length)) return "bad header checksum";
            const uint32_t width = bigEndian32(body);
            const uint32_t height = bigEndian32(body + 4);
            if (width == 0 || height == 0 || width > static_cast<uint32_t>(kMaxImageDimension) ||
                height > static_cast<uint32_t>(kMaxImageDimension))
                return "image dimensions out of range";
            if (!validDepth(body[9], body[8])) return "bad colour type or bit depth";
            if (body[10] != 0 || body[11] != 0 || body[12] > 1)
                return "unknown compression, filter or interlace method";
            out.width = static_cast<int>(width);
            out.height = static_cast<int>(height);
            first = false;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            sawData = true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            // Ends the walk, so bytes after this chunk are not looked at.
            return sawData ? "" : "no image data";
        }
        // From the header chunk at 8 with length 13, the next chunk starts at 8 + 12 + 13 = 33.
        position += 12 + static_cast<size_t>(length);
    }
}

} // namespace

bool looksLikePng(std::string_view bytes) {
    return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

bool readPngHeader(std::string_view bytes, const std::string& nameForLog, PngHeader& out) {
    out = PngHeader{};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (!looksLikePng(bytes)) {
        logAt(LogLevel::Error, "%s: not a PNG file", nameForLog.c_str());
        return false;
    }
    // Filled apart from out, because a later chunk can still fail after the dimensions are set; on
    // false the caller sees a default header.
    PngHeader header;
    const char* problem = checkChunks(data, bytes.size(), header);
    if (problem[0] != '\0') {
        logAt(LogLevel::Error, "%s: PNG refused: %s", nameForLog.c_str(), problem);
        return false;
    }
    out = header;
    return true;
}

} // namespace engine
