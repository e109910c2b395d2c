/*
 * Encodes pixel buffers as PNG files through libpng. The public functions check the size, open the
 * file, build a table of row pointers into one contiguous buffer and hand both to writeRows, which
 * runs the libpng calls under a setjmp. A libpng error comes back as a long jump and ends as a
 * false result, after which the caller still closes the file and prints its path.
 */
#include "tools/assetgen/Png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "tools/assetgen/Canvas.h"

namespace assetgen {

namespace {

// libpng requires that an error handler does not return, so this jumps to the setjmp in writeRows,
// which then sees the value 1.
void pngError(png_structp png, png_const_charp message) {
    std::fprintf(stderr, "assetgen: libpng: %s\n", message);
    png_longjmp(png, 1);
}

// An empty handler keeps warnings quiet; with a null one libpng would print them itself.
void pngWarning(png_structp, png_const_charp) {}

// Kept apart from writePng so no C++ object with a destructor lives across the setjmp.
bool writeRows(std::FILE* file, int width, int height, int colourType, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // The first pass gives 0 and goes on; a later libpng error arrives here again with 1, so both
    // structs are released before false is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 6);
    // Unfiltered rows: our flat-coloured art compresses as well without them, and the game
    // decodes the big sheets at start-up about a third faster (no Paeth to undo).
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) {
        std::fprintf(stderr, "assetgen: refusing to write an empty image %s\n", path.c_str());
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    // Row y starts y * width * 4 bytes in: with width 10, row 2 starts at byte 80. The cast is
    // there because libpng's row type is not const, though writing only reads the rows.
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
    bool ok = writeRows(file, width, height, PNG_COLOR_TYPE_RGB_ALPHA, rows.data());
    // Closing flushes the buffered bytes, so a full disk may show up only here.
    if (std::fclose(file) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "assetgen: failed writing %s\n", path.c_str());
    return ok;
}

bool writePng(const std::string& path, const Canvas& canvas) {
    return writePng(path, canvas.width(), canvas.height(), canvas.pixels().data());
}

bool writeWhiteAlphaPng(const std::string& path, const Canvas& canvas) {
    const int width = canvas.width(), height = canvas.height();
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "assetgen: refusing to write an empty image %s\n", path.c_str());
        return false;
    }
    const std::vector<uint8_t>& rgba = canvas.pixels();
    std::vector<uint8_t> greyAlpha(static_cast<size_t>(width) * static_cast<size_t>(height) * 2);
    // Pixel 5 takes its alpha from byte 23 of the RGBA data and puts it in byte 11 of the two-byte
    // pixels.
    for (size_t i = 0, n = greyAlpha.size() / 2; i < n; ++i) {
        greyAlpha[i * 2] = 255;
        greyAlpha[i * 2 + 1] = rgba[i * 4 + 3];
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] =
            greyAlpha.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 2;
    bool ok = writeRows(file, width, height, PNG_COLOR_TYPE_GRAY_ALPHA, rows.data());
    if (std::fclose(file) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "assetgen: failed writing %s\n", path.c_str());
    return ok;
}

} // namespace assetgen
