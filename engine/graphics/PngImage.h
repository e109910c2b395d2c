#pragma once
// PNG decoding into RGBA8 (libpng). Untrusted input: a malformed, truncated or oversized image
// is refused with a log line naming it; the decoder never reads past the bytes it is given.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes, rows from the top
};

/// Largest width or height accepted, pixels.
inline constexpr int kMaxImageDimension = 8192;

/// True when bytes start with the PNG signature.
bool looksLikePng(std::string_view bytes);
/// Decodes a PNG held in memory; on failure logs "<nameForLog>: <reason>" and returns false.
bool decodePng(std::string_view bytes, const std::string& nameForLog, DecodedImage& out);

} // namespace engine
