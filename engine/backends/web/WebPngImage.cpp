// The browser build's PNG reading (engine/graphics/PngImage.h): our own decoder in place of
// libpng, which has no browser build here. Chosen by the web build's CMake.
//
// A picture the page fetches after the first frame is in the file system at launch as its
// header alone, with a private chunk naming the file (see apps/web/site.mjs): textures load on
// their header, and by the time one is first drawn the page has written the whole file there.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "engine/backends/web/PngDecoder.h"
#include "engine/core/Log.h"
#include "engine/graphics/PngHeader.h"
#include "engine/graphics/PngImage.h"

namespace engine {
namespace {

constexpr size_t kHeaderEnd = 8 + 25; // the signature and the header chunk
constexpr size_t kLongestPath = 4096;

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The file a header-only picture names, when bytes are one.
std::optional<std::string> laterFile(std::string_view bytes) {
    if (bytes.size() < kHeaderEnd + 12) return std::nullopt;
    const auto* chunk = reinterpret_cast<const unsigned char*>(bytes.data()) + kHeaderEnd;
    const uint32_t length = bigEndian32(chunk);
    if (std::memcmp(chunk + 4, "nbLa", 4) != 0 || length == 0 || length > kLongestPath ||
        bytes.size() - kHeaderEnd - 12 < length)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(chunk + 8), length);
}

std::optional<std::string> readWhole(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok ? std::optional<std::string>(std::move(bytes)) : std::nullopt;
}

} // namespace

// The browser's decoder gives RGBA only: a white-alpha image is widened, as keepWhiteAlpha allows.
bool decodePng(std::string_view bytes, const std::string& nameForLog, DecodedImage& out, bool) {
    out = DecodedImage{};
    // The header reader refuses first, the signature included (see PngHeader.h).
    PngHeader header;
    if (!readPngHeader(bytes, nameForLog, header)) return false;
    if (const auto later = laterFile(bytes)) {
        const auto whole = readWhole(*later);
        if (!whole || laterFile(*whole)) {
            logAt(LogLevel::Error, "%s: drawn before the page had fetched its pixels (%s)",
                  nameForLog.c_str(), later->c_str());
            return false;
        }
        PngHeader arrived;
        if (!readPngHeader(*whole, nameForLog, arrived)) return false;
        if (arrived.width != header.width || arrived.height != header.height) {
            logAt(LogLevel::Error, "%s: the fetched picture is %dx%d, its header said %dx%d",
                  nameForLog.c_str(), arrived.width, arrived.height, header.width, header.height);
            return false;
        }
        return decodePng(*whole, nameForLog, out);
    }
    std::string reason;
    if (!decodePngData(bytes, out, reason)) {
        logAt(LogLevel::Error, "%s: PNG refused: %s", nameForLog.c_str(), reason.c_str());
        return false;
    }
    return true;
}

} // namespace engine
