#pragma once
// PNG writing for the asset generator (libpng, 8-bit RGBA).

#include <cstdint>
#include <string>

namespace assetgen {

class Canvas;

/// Writes width * height RGBA8 pixels (rows from the top) to path; prints why and returns false
/// on failure.
bool writePng(const std::string& path, int width, int height, const uint8_t* rgba);
bool writePng(const std::string& path, const Canvas& canvas);
/// Writes only the canvas's alpha, as a grey-and-alpha PNG whose grey is white throughout: for
/// art that is white wherever it shows (its colour elsewhere is dropped).
bool writeWhiteAlphaPng(const std::string& path, const Canvas& canvas);

} // namespace assetgen
