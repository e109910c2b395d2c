#pragma once
// A PNG's size without decoding it: the header chunk is read and checked, and the chunk sequence
// is walked to the end chunk so a cut-off file is refused at once. What it refuses, every
// decoder we build with refuses too; what it lets through may still fail to decode (a damaged
// image stream or checksum), which only decoding finds.

#include <string>
#include <string_view>

namespace engine {

struct PngHeader {
    int width = 0;
    int height = 0;
};

/// Reads width and height from a PNG held in memory; on failure logs "<nameForLog>: <reason>"
/// (the decoder's wording) and returns false. Reads nothing past the bytes it is given.
/// Every decoder calls it first: textures load on the header and decode later, so what it
/// refuses (a file that does not open with its header chunk, say, which libpng lets pass when
/// the chunk before is one it does not know) decoding refuses too, and a texture is the same
/// decoded now or later.
bool readPngHeader(std::string_view bytes, const std::string& nameForLog, PngHeader& out);

} // namespace engine
