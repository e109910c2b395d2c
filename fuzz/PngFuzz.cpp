// PNG images: every texture, the sprite sheet's, the fonts' pages and the skeleton atlas's, goes
// through this one decoder, after the header reader that loading uses.
#include <string>

#include "FuzzSupport.h"
#include "engine/graphics/PngHeader.h"
#include "engine/graphics/PngImage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::asText(data, size);
    engine::DecodedImage image;
    image.width = 7; // whatever the caller had must not survive a refusal
    const bool decoded = engine::decodePng(bytes, "fuzz.png", image);
    // Textures are loaded on their header alone and decoded later: the header may refuse only
    // what the decoder refuses, and where both take a file they agree on its size.
    engine::PngHeader header;
    const bool headerTakes = engine::readPngHeader(bytes, "fuzz.png", header);
    FUZZ_CHECK(headerTakes || !decoded);
    if (headerTakes && decoded) FUZZ_CHECK(header.width == image.width && header.height == image.height);
    if (!decoded) {
        FUZZ_CHECK(image.width == 0 && image.height == 0 && image.rgba.empty());
        return 0;
    }
    FUZZ_CHECK(engine::looksLikePng(bytes));
    FUZZ_CHECK(image.width >= 1 && image.width <= engine::kMaxImageDimension);
    FUZZ_CHECK(image.height >= 1 && image.height <= engine::kMaxImageDimension);
    FUZZ_CHECK(image.rgba.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);

    // Decoding is a function of the bytes alone.
    engine::DecodedImage again;
    FUZZ_CHECK(engine::decodePng(bytes, "fuzz.png", again));
    FUZZ_CHECK(again.width == image.width && again.height == image.height && again.rgba == image.rgba);
    return 0;
}
