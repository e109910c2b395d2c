// The browser build's PNG reading (engine/graphics/PngImage.h): our own decoder in place of
// libpng, which has no browser build here. Chosen by the web build's CMake.
#include <cstring>

#include "engine/backends/web/PngDecoder.h"
#include "engine/core/Log.h"
#include "engine/graphics/PngHeader.h"
#include "engine/graphics/PngImage.h"

namespace engine {

bool looksLikePng(std::string_view bytes) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), signature, 8) == 0;
}

bool decodePng(std::string_view bytes, const std::string& nameForLog, DecodedImage& out) {
    out = DecodedImage{};
    if (!looksLikePng(bytes)) {
        logAt(LogLevel::Error, "%s: not a PNG file", nameForLog.c_str());
        return false;
    }
    // Textures load on the header reader and decode later: what it refuses (a file that does
    // not open with its header chunk, say, which libpng lets pass when the chunk before is one
    // it does not know), decoding refuses too, so a texture is the same decoded now or later.
    PngHeader header;
    if (!readPngHeader(bytes, nameForLog, header)) return false;
    std::string reason;
    if (!decodePngData(bytes, out, reason)) {
        logAt(LogLevel::Error, "%s: PNG refused: %s", nameForLog.c_str(), reason.c_str());
        return false;
    }
    return true;
}

} // namespace engine
