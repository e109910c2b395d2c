#pragma once
// A PNG reader of our own for the browser build, which has no libpng: every colour type and
// bit depth, palettes with transparency, Adam7 interlacing, out to RGBA8 exactly as the
// desktop's libpng path gives it (16-bit samples keep their high byte). Untrusted input: a
// malformed, truncated or oversized file is refused with a reason; nothing is read out of bounds.

#include <string>
#include <string_view>

#include "engine/graphics/PngImage.h"

namespace engine {

/// Decodes PNG bytes into out. False, with reason set ("bad chunk checksum"), when refused.
bool decodePngData(std::string_view bytes, DecodedImage& out, std::string& reason);

} // namespace engine
