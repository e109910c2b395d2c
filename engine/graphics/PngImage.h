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
    /// Set when rgba holds width * height bytes of alpha alone, for texels that are white
    /// wherever they show (only when asked for, see decodePng).
    bool whiteAlpha = false;
};

/// The alpha of white texels widened to RGBA (white, straight alpha), as decodePng gives them
/// when not asked for alpha alone.
inline std::vector<uint8_t> widenWhiteAlpha(const std::vector<uint8_t>& alpha) {
    std::vector<uint8_t> rgba(alpha.size() * 4, 255);
    for (size_t i = 0; i < alpha.size(); ++i)
        rgba[i * 4 + 3] = alpha[i];
    return rgba;
}

/// RGBA texels premultiplied in place, as a renderer blending premultiplied alpha draws them:
/// each colour channel becomes (c * a + 127) / 255.
inline void premultiplyAlpha(uint8_t* rgba, size_t bytes) {
    for (size_t i = 0; i + 3 < bytes; i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 255) continue; // unchanged: (x * 255 + 127) / 255 == x
        for (size_t c = 0; c < 3; ++c)
            rgba[i + c] = static_cast<uint8_t>((rgba[i + c] * a + 127) / 255);
    }
}

/// Largest width or height accepted, pixels.
inline constexpr int kMaxImageDimension = 8192;

/// True when bytes start with the PNG signature.
bool looksLikePng(std::string_view bytes);
/// Decodes a PNG held in memory; on failure logs "<nameForLog>: <reason>" and returns false.
/// With keepWhiteAlpha, a grey-and-alpha image whose grey is white throughout comes back as its
/// alpha alone (out.whiteAlpha): a quarter of the bytes, and never widened on the way.
bool decodePng(std::string_view bytes, const std::string& nameForLog, DecodedImage& out,
               bool keepWhiteAlpha = false);

} // namespace engine
