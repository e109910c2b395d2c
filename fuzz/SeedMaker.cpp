// Writes the binary seeds of the fuzz targets into a folder, one sub-folder per target, so the
// repository keeps no binary files: PNGs in every colour type and bit depth, MP3 streams of
// each MPEG version and layer (with and without tags and an encoder frame), skeleton files with
// every timeline type, settings store files and host dates.
// Usage: numbrel_fuzz_seeds OUTPUT_FOLDER

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/skeleton/SkeletonWriter.h"
#include "engine/storage/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

// Creates or truncates the file, so a second run overwrites the seeds of the first. The result is
// true only when the file opened, took the full byte count and closed; an empty string passes,
// since fwrite then returns 0 and 0 is expected.
bool writeFile(const fs::path& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "numbrel_fuzz_seeds: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close comes first in the condition so that it runs even after a short write. Its result
    // counts because buffered bytes may reach the disk only here, and a full disk then shows up as
    // a failed close.
    return std::fclose(file) == 0 && ok;
}

// --- PNG ----------------------------------------------------------------------------------------

struct PngLayout {
    const char* name;
    int colourType;
    int bitDepth;
    bool interlaced;
    bool transparency; // a tRNS chunk
};

// libpng hands over the output in pieces of its own choosing. The io pointer is the string that
// encodeRows registered with png_set_write_fn, so the pieces append in order to the caller's
// string.
void appendToString(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// Appending to a string leaves nothing to flush, but the function must exist: given a null flush
// callback, libpng falls back on its own, which treats the io pointer as a FILE.
void flushNothing(png_structp) {}

// libpng requires that an error callback does not return. The jump lands at the setjmp in
// encodeRows, which frees the structs and reports failure.
void onWriteError(png_structp png, png_const_charp message) {
    std::fprintf(stderr, "numbrel_fuzz_seeds: libpng: %s\n", message);
    png_longjmp(png, 1);
}

// Samples per pixel, used to size the rows. A palette picture has one, the index, however many
// colours its entries hold; the default case serves RGB with alpha.
int channelsOf(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

// No C++ object with a destructor lives across the setjmp: the rows and the output are the caller's.
bool encodeRows(const PngLayout& layout, int width, int height, png_bytep* rows, std::string& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onWriteError, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // setjmp gives 0 on the straight path; a libpng error in the calls below comes back here with
    // 1. Both structs exist by now, so this one exit can free them together.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendToString, flushNothing);
    // The header has to be set before the palette and transparency, because libpng interprets both
    // by the colour type and bit depth given here.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), layout.bitDepth,
                 layout.colourType, layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
        // Four entries are exactly what a 2-bit index can address (0 to 3). The 8-bit palette
        // layout depends on writePngSeeds keeping its indices below four.
        png_color palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        png_set_PLTE(png, info, palette, 4);
    }
    if (layout.transparency) {
        if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
            // For a palette, tRNS lists alpha by index: entry 0 is fully transparent, entry 1
            // about half, and entries 2 and 3, left out of the list, stay opaque.
            png_byte alpha[2] = {0, 128};
            png_set_tRNS(png, info, alpha, 2, nullptr);
        } else {
            // Without a palette, tRNS names a single colour to be treated as transparent: grey
            // level 1 for the grey layout, or (1, 0, 0) for RGB, as green and blue stay zero.
            png_color_16 key{};
            key.gray = 1;
            key.red = 1;
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    png_write_info(png, info);
    // Takes full-size rows for interlaced layouts too: png_write_image runs the Adam7 passes
    // itself.
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writePngSeeds(const fs::path& folder) {
    const PngLayout specs[] = {
        {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
        {"rgb8-interlaced", PNG_COLOR_TYPE_RGB, 8, true, false},
        {"rgb8-trns", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"gray1", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"gray4-trns", PNG_COLOR_TYPE_GRAY, 4, false, true},
        {"gray16", PNG_COLOR_TYPE_GRAY, 16, true, false},
        {"gray-alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"palette2", PNG_COLOR_TYPE_PALETTE, 2, false, false},
        {"palette8-trns", PNG_COLOR_TYPE_PALETTE, 8, true, true},
    };
    const int width = 5, height = 3;
    bool ok = true;
    for (const PngLayout& layout : specs) {
        // Rounds the row's bits up to whole bytes, as PNG packs small samples and pads the row
        // end. For width 5, gray1 needs 5 bits, (5 + 7) / 8 = 1 byte; gray4 needs 20 bits, 3
        // bytes; rgba16 needs 320 bits, 40 bytes.
        const size_t rowBytes =
            (static_cast<size_t>(width) * channelsOf(layout.colourType) * layout.bitDepth + 7) / 8;
        std::vector<std::vector<png_byte>> pixels(height, std::vector<png_byte>(rowBytes));
        std::vector<png_bytep> rows;
        for (int y = 0; y < height; ++y) {
            // The 2-bit palette needs no modulo, since two bits cannot exceed 3. Elsewhere the
            // cast keeps the low byte: x = 7, y = 0 gives 259, stored as 3.
            for (size_t x = 0; x < rowBytes; ++x)
                // Palette indices stay within the four entries; other samples take any value.
                pixels[y][x] = static_cast<png_byte>(
                    layout.colourType == PNG_COLOR_TYPE_PALETTE && layout.bitDepth == 8 ? (x + y) % 4
                                                                                    : x * 37 + y * 91);
            rows.push_back(pixels[y].data());
        }
        std::string bytes;
        // The earlier result stands last in the chain, so one failed layout does not stop the
        // later ones from being written, yet still makes the function return false.
        ok = encodeRows(layout, width, height, rows.data(), bytes) &&
             writeFile(folder / (std::string(layout.name) + ".png"), bytes) && ok;
    }
    return ok;
}

// --- MP3 frame layouts ----------------------------------------------------------------------------
// Frames are a real header and a silent body: the length reader only looks at headers and the
// encoder frame, so the audio bytes do not matter.

std::string frame(uint8_t b1, uint8_t b2, uint8_t b3, size_t length) {
    // The length must be at least 4 for the header bytes below, and should be the one the header
    // implies, or the next frame will not start where a reader expects it.
    std::string out(length, '\0');
    // These eight set bits and the top three of b1 form the frame sync. The rest of b1 holds
    // version, layer and the CRC flag, b2 the bit rate, sample rate and padding, b3 the channel
    // mode.
    out[0] = static_cast<char>(0xFF);
    out[1] = static_cast<char>(b1);
    out[2] = static_cast<char>(b2);
    out[3] = static_cast<char>(b3);
    return out;
}

std::string repeat(const std::string& one, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += one;
    return out;
}

// Overwrites four bytes in place, highest first, so at + 4 must not pass the end of the string.
// The value 0x0F becomes 00 00 00 0F.
void putBigEndian32(std::string& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

// A silent first frame holding the frame count and the encoder's delay and padding.
std::string encoderFrame(uint32_t frames, int delay, int padding) {
    // MPEG-1 layer III, 128 kbit/s, 44.1 kHz, stereo: 417 bytes, 32 bytes of side information.
    std::string out = frame(0xFB, 0x90, 0x00, 417);
    // The tag sits straight after the 4-byte header and the side information, at offset 36.
    // Readers look for it at this place, which depends on MPEG version and channel count, so
    // another kind of frame would need another offset.
    size_t at = 4 + 32;
    out.replace(at, 4, "Info");
    putBigEndian32(out, at + 4, 0x0F); // frames, bytes, table of contents, quality
    putBigEndian32(out, at + 8, frames);
    putBigEndian32(out, at + 12, frames * 417u);
    // Skips tag, flags, frame count and byte count (4 each, 16 together), the 100-byte table of
    // contents and the 4-byte quality, to offset 156. The last two keep the zeros of the silent
    // body.
    at += 12 + 4 + 100 + 4;
    out.replace(at, 9, "LAME3.100");
    // Delay and padding are 12 bits each, packed into three bytes, so neither may exceed 4095.
    // Delay 576 (0x240) and padding 1000 (0x3E8) give 24 03 E8.
    out[at + 21] = static_cast<char>((delay >> 4) & 0xFF);
    out[at + 22] = static_cast<char>(((delay & 0x0F) << 4) | ((padding >> 8) & 0x0F));
    out[at + 23] = static_cast<char>(padding & 0xFF);
    return out;
}

std::string id3v2Tag(size_t bodyBytes) {
    std::string out = "ID3";
    out += '\x04';
    out += '\x00';
    out += '\x00';
    // The tag size is stored in four bytes of seven bits, leaving the top bit clear so that it
    // cannot look like a frame sync. A body of 24 gives 00 00 00 18; 200 would give 00 00 01 48.
    // The 10 header bytes are not counted.
    for (int shift = 21; shift >= 0; shift -= 7)
        out += static_cast<char>((bodyBytes >> shift) & 0x7F);
    out += std::string(bodyBytes, '\0');
    return out;
}

// An ID3v1 tag is exactly 128 bytes, 3 + 125, and is looked for at the very end of a file, so it
// has to be the last piece joined on.
std::string id3v1Tag() {
    std::string out = "TAG";
    out += std::string(125, ' ');
    return out;
}

bool writeMp3Seeds(const fs::path& folder) {
    // Layer III of MPEG-1 takes 144 * bit rate / sample rate bytes, rounded down: 144 * 128000 /
    // 44100 = 417.
    const std::string mpeg1Layer3 = frame(0xFB, 0x90, 0x00, 417);       // 128 kbit/s, 44.1 kHz, stereo
    const std::string mpeg1Layer3Padded = frame(0xFB, 0x92, 0x00, 418); // the same with a padding byte
    // MPEG-2 and 2.5 halve the samples in a layer III frame, so the factor is 72: 72 * 64000 /
    // 22050 = 208, and the next line reaches 208 from 32000 / 11025.
    const std::string mpeg2Layer3 = frame(0xF3, 0x80, 0xC0, 208);       // 64 kbit/s, 22.05 kHz, mono
    const std::string mpeg25Layer3 = frame(0xE3, 0x40, 0xC0, 208);      // 32 kbit/s, 11.025 kHz, mono
    const std::string mpeg1Layer1 = frame(0xFF, 0x40, 0x00, 136);       // 128 kbit/s, 44.1 kHz
    const std::string mpeg1Layer2 = frame(0xFD, 0x80, 0x00, 417);       // 128 kbit/s, 44.1 kHz

    std::string damaged = repeat(mpeg1Layer3, 3);
    // With the space as fourth byte this reads as a plausible header of a 417-byte frame, but real
    // frames resume after 19 bytes. Skipping by the claimed length would land 398 bytes into the
    // next frame, in its silent body.
    damaged += std::string("\xFF\xFB\x90 stray sync word", 19);
    damaged += repeat(mpeg1Layer3, 3);
    damaged += mpeg1Layer3.substr(0, 100); // a cut-off last frame

    // The encoder frame's count agrees with the stream in the tagged gapless seed (5 and 5) but
    // not in the cut one, which claims nine frames and holds three after it.
    const std::map<std::string, std::string> seeds = {
        {"mpeg1-layer3.mp3", repeat(mpeg1Layer3, 4) + mpeg1Layer3Padded + repeat(mpeg1Layer3, 2)},
        {"mpeg1-layer3-tags-gapless.mp3",
         id3v2Tag(24) + encoderFrame(5, 576, 1000) + repeat(mpeg1Layer3, 5) + id3v1Tag()},
        {"mpeg1-layer3-cut-gapless.mp3", encoderFrame(9, 576, 1000) + repeat(mpeg1Layer3, 3)},
        {"mpeg2-layer3-mono.mp3", repeat(mpeg2Layer3, 8)},
        {"mpeg25-layer3-mono.mp3", repeat(mpeg25Layer3, 8)},
        {"mpeg1-layer1.mp3", repeat(mpeg1Layer1, 8)},
        {"mpeg1-layer2.mp3", repeat(mpeg1Layer2, 4)},
        {"damaged.mp3", damaged},
    };
    bool ok = true;
    for (const auto& [name, bytes] : seeds)
        ok = writeFile(folder / name, bytes) && ok;
    return ok;
}

// --- Skeletons ------------------------------------------------------------------------------------

engine::skeleton::SkeletonData richSkeleton() {
    using namespace engine::skeleton;
    SkeletonData data;
    data.name = "seed";
    data.bones = {{"root", -1, 0, 0, 0, 1, 1}, {"arm", 0, 10, 20, 45, 1.5f, 0.5f}};
    data.slots = {{"body", 0, {1, 1, 1, 1}, "base"}, {"hand", 1, {1, 0.5f, 0, 1}, ""}};
    AttachmentData base{0, "base", "tile.base", 0, 0, 0, 100, 100, {1, 1, 1, 1}};
    AttachmentData glow{1, "glow", "tile.gloss", 5, -5, 90, 20, 10, {1, 1, 1, 0.5f}};
    // The second skin leaves out "glow", which the fade animation's attachment timeline names, so
    // the seed also covers a name that one skin has and another lacks.
    data.skins = {{"default", {base, glow}}, {"red", {base}}};

    // Key times rise within each timeline and stay within the animation's own second value: 1
    // here, 0.5 for fade.
    AnimationData move{"move", 1.0f, {}};
    TimelineData translate{TimelineType::BoneTranslate, 1, {}};
    translate.keys = {{0, Curve::Linear, {0, 0, 0, 0}, ""}, {1, Curve::Linear, {10, -10, 0, 0}, ""}};
    TimelineData rotate{TimelineType::BoneRotate, 1, {}};
    rotate.keys = {{0, Curve::Stepped, {0, 0, 0, 0}, ""}, {0.5f, Curve::Linear, {-360, 0, 0, 0}, ""}};
    // A timeline with a single key that does not start at 0, unlike the others here.
    TimelineData scale{TimelineType::BoneScale, 0, {}};
    scale.keys = {{0.25f, Curve::Linear, {2, 2, 0, 0}, ""}};
    move.timelines = {translate, rotate, scale};

    AnimationData fade{"fade", 0.5f, {}};
    TimelineData colour{TimelineType::SlotColor, 0, {}};
    colour.keys = {{0, Curve::Linear, {1, 1, 1, 1}, ""}, {0.5f, Curve::Linear, {0, 0.2f, 0.4f, 0.6f}, ""}};
    TimelineData alpha{TimelineType::SlotAlpha, 1, {}};
    alpha.keys = {{0, Curve::Linear, {1, 0, 0, 0}, ""}, {0.5f, Curve::Stepped, {0, 0, 0, 0}, ""}};
    TimelineData attachment{TimelineType::SlotAttachment, 1, {}};
    // The empty name in the second key is deliberate data, the counterpart of the empty name in
    // the "hand" slot above.
    attachment.keys = {{0, Curve::Stepped, {0, 0, 0, 0}, "glow"}, {0.25f, Curve::Stepped, {0, 0, 0, 0}, ""}};
    fade.timelines = {colour, alpha, attachment};
    data.animations = {move, fade};
    return data;
}

bool writeSkeletonSeeds(const fs::path& folder) {
    using namespace engine::skeleton;
    SkeletonData minimal;
    minimal.name = "one bone";
    minimal.bones = {{"root", -1, 0, 0, 0, 1, 1}};
    return writeFile(folder / "rich.skel", encodeSkeleton(richSkeleton())) &&
           writeFile(folder / "minimal.skel", encodeSkeleton(minimal));
}

// --- Settings store and host dates ------------------------------------------------------------------

bool writeSettingsSeeds(const fs::path& folder) {
    using engine::SettingsStore;
    // Covers the three value types, bool, integer and text, spelt out so that no conversion picks
    // another. The explicit lengths 14 and 3 keep the zero bytes inside the strings, which would
    // otherwise end there. The lowest integer is a subtraction because 2147483648 does not fit a
    // 32-bit int.
    std::map<std::string, engine::SettingsValue> values = {
        {"oeerf001", true},
        {"oeerf003", int32_t{21}},
        {"oeerf015", std::string("20240229")},
        {"oeerf016", std::string("0110111")},
        {"oeerf017", std::string("15,40,70,1,0,0")},
        {std::string("any bytes: \0 \xFF", 14), std::string("\x01\x00\x02", 3)},
        {"negative", int32_t{-2147483647 - 1}},
    };
    return writeFile(folder / "empty.store", SettingsStore::encode({})) &&
           writeFile(folder / "game.store", SettingsStore::encode(values));
}

bool writeDateSeeds(const fs::path& folder) {
    // By the rules of referenceIsDate, four are real: 2024-02-29, 2000-12-31 and the two ends of
    // the range, 1-01-01 and 9999-12-31. The others miss by one rule or more, such as 1900, a
    // century that is no leap year.
    const int32_t dates[][3] = {{2024, 2, 29},  {2023, 2, 29}, {2000, 12, 31}, {1900, 2, 29}, {1, 1, 1},
                                {9999, 12, 31}, {0, 1, 1},     {2024, 13, 1},  {2024, 4, 31}, {-1, -1, -1}};
    bool ok = true;
    int index = 0;
    for (const auto& date : dates) {
        std::string bytes;
        // Twelve bytes, year, month, day, low byte first, matching readInt32 in the calendar
        // target: 2024 (0x7E8) becomes E8 07 00 00, and -1 four FF bytes.
        for (int32_t part : date)
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<char>((static_cast<uint32_t>(part) >> (8 * i)) & 0xFF));
        ok = writeFile(folder / ("date" + std::to_string(index++)), bytes) && ok;
    }
    return ok;
}

// The browser's readers of its data packs: the PNG seeds behind a 0 byte, zlib streams (stored,
// fast, best, and one cut short) behind a 1 byte.
bool writeDataPackSeeds(const fs::path& folder) {
    const fs::path pictures = folder / "pictures";
    fs::create_directories(pictures);
    bool ok = writePngSeeds(pictures);
    int index = 0;
    // Directory order is unspecified, so which picture gets which number may differ between
    // machines.
    for (const auto& entry : fs::directory_iterator(pictures)) {
        std::FILE* file = std::fopen(entry.path().c_str(), "rb");
        if (!file) continue;
        // The target takes the low bit of the first byte as its choice: 0 sends the rest to the
        // PNG check, and the 1 used further down sends it to the inflate check.
        std::string bytes(1, '\0');
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, got);
        std::fclose(file);
        ok = writeFile(folder / ("png" + std::to_string(index++)), bytes) && ok;
    }
    // The pictures were only a stopover on the way to the prefixed copies. With the error code a
    // failed removal neither throws nor fails the run.
    std::error_code ignored;
    fs::remove_all(pictures, ignored);
    std::string text;
    // At most 12 characters a round, so under 3600 bytes in total, well inside the target's
    // 65536-byte output limit. Repeated words give the compressor matches to find, and the
    // changing numbers leave literals.
    for (int i = 0; i < 300; ++i)
        text += "numbrel " + std::to_string(i * 7919 % 1000) + (i % 5 ? " " : "\n");
    index = 0;
    for (int level : {0, 1, 9}) {
        // compressBound gives the worst case, needed at level 0, where the stream is larger than
        // the text. compress2 then sets length to the bytes really used, and just those are copied
        // below.
        std::vector<Bytef> packed(compressBound(static_cast<uLong>(text.size())));
        uLongf length = static_cast<uLongf>(packed.size());
        if (compress2(packed.data(), &length, reinterpret_cast<const Bytef*>(text.data()),
                      static_cast<uLong>(text.size()), level) != Z_OK)
            return false;
        std::string bytes(1, '\1');
        bytes.append(reinterpret_cast<const char*>(packed.data()), length);
        ok = writeFile(folder / ("zlib" + std::to_string(index++)), bytes) && ok;
        // Half of the seed still includes the leading selector byte, so the cut stream reaches the
        // inflate check.
        if (level == 9) ok = writeFile(folder / "zlib-cut", bytes.substr(0, bytes.size() / 2)) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: numbrel_fuzz_seeds OUTPUT_FOLDER\n");
        return 2;
    }
    const fs::path out = argv[1];
    // The names become the sub-folders, one per target; a new writer needs just a row here and the
    // same signature.
    const std::pair<const char*, bool (*)(const fs::path&)> writers[] = {
        {"png", writePngSeeds},
        {"mp3_info", writeMp3Seeds},
        {"skeleton", writeSkeletonSeeds},
        {"settings_store", writeSettingsSeeds},
        {"calendar_date", writeDateSeeds},
        {"data_pack", writeDataPackSeeds},
    };
    bool ok = true;
    for (const auto& [target, write] : writers) {
        std::error_code error;
        // An existing folder is no error, though the call then returns false; hence the test of
        // the error code and not of the result.
        fs::create_directories(out / target, error);
        if (error) {
            std::fprintf(stderr, "numbrel_fuzz_seeds: cannot create %s: %s\n", (out / target).c_str(),
                         error.message().c_str());
            ok = false;
            continue;
        }
        // Runs the writer before looking at ok, so one target's failure leaves the others their
        // seeds; the exit code is then 1, while 2 is kept for wrong usage.
        ok = write(out / target) && ok;
    }
    return ok ? 0 : 1;
}
