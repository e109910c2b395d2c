/*
 * Decodes a PNG held in memory into 8-bit RGBA, or into alpha alone, through libpng. decodePng
 * lets the header reader refuse first, then fills a DecodeState and hands it to decodeWithLibpng,
 * which sets up the transforms and reads the rows. The callbacks find that state through the
 * pointers given to libpng: one feeds it bytes, another records the reason of an error. Each error
 * raised after setjmp, by libpng or by the checks here, jumps back to that one place, where the
 * libpng structs are freed.
 */
#include "engine/graphics/PngImage.h"
#include "engine/graphics/PngHeader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Everything the decoder touches lives here, outside the frame that calls setjmp, so a
// longjmp out of libpng skips no destructor and leaves no local in doubt.
struct DecodeState {
    // position never passes size: readFromMemory checks each request before it advances.
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    char error[160] = {};
    DecodedImage* out = nullptr;
    bool keepWhiteAlpha = false;
    std::vector<uint8_t> row; // one grey-and-alpha row, when keeping white alpha
};

// Reads a grey-and-alpha image into alpha alone while every grey is white; at the first that is
// not, the rows so far (all white) are widened to RGBA and the rest is read as RGBA.
void readWhiteAlphaRows(png_structp png, DecodeState& state, png_uint_32 width, png_uint_32 height) {
    DecodedImage& out = *state.out;
    // One byte per texel for now; the buffer grows to four only if a grey that is not white turns
    // up.
    out.rgba.assign(static_cast<size_t>(width) * height, 0);
    out.whiteAlpha = true;
    state.row.resize(static_cast<size_t>(width) * 2);
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, state.row.data(), nullptr);
        const uint8_t* in = state.row.data();
        if (out.whiteAlpha) {
            bool white = true;
            for (png_uint_32 x = 0; x < width; ++x)
                white = white && in[x * 2] == 255;
            if (white) {
                uint8_t* alpha = out.rgba.data() + static_cast<size_t>(y) * width;
                for (png_uint_32 x = 0; x < width; ++x)
                    alpha[x] = in[x * 2 + 1];
                continue;
            }
            // Only the y finished rows are kept before widening. With width 4 and the first
            // non-white row at y = 3, 12 alpha bytes become 48 RGBA bytes, and the next resize
            // makes room for the rest.
            out.rgba.resize(static_cast<size_t>(width) * y);
            out.rgba = widenWhiteAlpha(out.rgba);
            out.rgba.resize(static_cast<size_t>(width) * height * 4);
            out.whiteAlpha = false;
        }
        // The row that ended the white run comes through here too: it is already in state.row, and
        // libpng will not give it again.
        uint8_t* rgba = out.rgba.data() + static_cast<size_t>(y) * width * 4;
        for (png_uint_32 x = 0; x < width; ++x) {
            rgba[x * 4] = rgba[x * 4 + 1] = rgba[x * 4 + 2] = in[x * 2];
            rgba[x * 4 + 3] = in[x * 2 + 1];
        }
    }
}

// libpng requires that its error handler does not return, hence the jump. The message is copied
// into the state first, cut to 159 characters if longer.
void onPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<DecodeState*>(png_get_error_ptr(png));
    if (state) std::snprintf(state->error, sizeof state->error, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

// Warnings are dropped without a log line, and decoding goes on.
void onPngWarning(png_structp, png_const_charp) {}

void readFromMemory(png_structp png, png_bytep target, png_size_t length) {
    auto* state = static_cast<DecodeState*>(png_get_io_ptr(png));
    // Compared with what is left rather than by adding to position, so a huge length cannot wrap
    // round. With size 100 and position 90, a request for 12 is refused. png_error does not
    // return, so the copy below is not reached.
    if (!state || length > state->size - state->position) png_error(png, "file is truncated");
    std::memcpy(target, state->data + state->position, length);
    state->position += length;
}

// Returns true on success; on failure state.error holds the reason.
bool decodeWithLibpng(DecodeState& state) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
    if (!png) {
        std::snprintf(state.error, sizeof state.error, "cannot start the PNG decoder");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(state.error, sizeof state.error, "cannot start the PNG decoder");
        return false;
    }
    // Has to come before the calls below that can raise an error. png and info are not changed
    // between here and such a jump, so their values are still good for the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &state, readFromMemory);
    png_set_user_limits(png, kMaxImageDimension, kMaxImageDimension);
    // Bounds the memory a hostile ancillary chunk (compressed text, ICC profile) may claim.
    png_set_chunk_malloc_max(png, 8u * 1024u * 1024u);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || width > static_cast<png_uint_32>(kMaxImageDimension) ||
        height > static_cast<png_uint_32>(kMaxImageDimension))
        png_error(png, "image dimensions out of range");

    // Palette, low-bit grey and tRNS transparency are expanded to full 8-bit channels, and 16-bit
    // samples are cut to 8.
    png_set_expand(png);
    png_set_strip_16(png);
    // Interlaced files take the general path: readWhiteAlphaRows reads each row once, from the
    // top, and needs it complete.
    if (state.keepWhiteAlpha && colourType == PNG_COLOR_TYPE_GRAY_ALPHA && interlace == PNG_INTERLACE_NONE) {
        png_read_update_info(png, info);
        // The row buffer is exactly width * 2 bytes, so any other layout would write outside it.
        if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 2 ||
            png_get_bit_depth(png, info) != 8)
            png_error(png, "unsupported pixel layout");
        state.out->width = static_cast<int>(width);
        state.out->height = static_cast<int>(height);
        readWhiteAlphaRows(png, state, width, height);
        // Reads on to the end chunk, so an error after the last row still refuses the image.
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Opaque alpha is added only where the file has none; a tRNS chunk has already become an alpha
    // channel through the expansion.
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // 7 passes for an interlaced file, 1 otherwise. Must be asked for before png_read_update_info,
    // which settles the row layout checked next.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4 || png_get_bit_depth(png, info) != 8)
        png_error(png, "unsupported pixel layout");

    state.out->width = static_cast<int>(width);
    state.out->height = static_cast<int>(height);
    // The whole picture is kept across passes, since each pass of an interlaced file fills in only
    // some of the pixels.
    state.out->rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, state.out->rgba.data() + static_cast<size_t>(y) * width * 4, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

bool decodePng(std::string_view bytes, const std::string& nameForLog, DecodedImage& out,
               bool keepWhiteAlpha) {
    // Cleared at once, so a refused file leaves an empty image and not the caller's old one.
    out = DecodedImage{};
    // The header reader refuses first, the signature included (see PngHeader.h).
    PngHeader header;
    if (!readPngHeader(bytes, nameForLog, header)) return false;
    // Decoded into a local image and moved to out only on success, so rows read before an error
    // never reach the caller.
    DecodedImage image;
    DecodeState state;
    state.data = reinterpret_cast<const unsigned char*>(bytes.data());
    state.size = bytes.size();
    state.out = &image;
    state.keepWhiteAlpha = keepWhiteAlpha;
    if (!decodeWithLibpng(state)) {
        logAt(LogLevel::Error, "%s: PNG refused: %s", nameForLog.c_str(),
              state.error[0] ? state.error : "decode error");
        return false;
    }
    out = std::move(image);
    return true;
}

} // namespace engine
