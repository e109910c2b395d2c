// What the browser reads out of its data packs with code of its own (it has no libpng or zlib):
// the zlib streams and the PNG pictures. The first byte picks which. Checked against the
// desktop's zlib and libpng: the same bytes and pixels wherever both accept, a refusal leaves
// nothing, and the output never passes its limit.
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

#include "FuzzSupport.h"
#include "engine/backends/web/Inflate.h"
#include "engine/backends/web/PngDecoder.h"
#include "engine/graphics/PngImage.h"

namespace {

constexpr size_t kLimit = 1 << 16;

void checkInflate(std::string_view input) {
    std::vector<uint8_t> out;
    const engine::InflateOutcome outcome = engine::inflateZlib(input, kLimit, out);
    FUZZ_CHECK(out.size() <= kLimit);
    FUZZ_CHECK(!outcome.overflowed || out.size() == kLimit);
    FUZZ_CHECK(outcome.ok || !outcome.error.empty() || outcome.overflowed);
    // zlib's own reading of the same stream, to one byte past the limit.
    std::vector<uint8_t> reference(kLimit + 1);
    uLongf length = static_cast<uLongf>(reference.size());
    const int status = ::uncompress(reference.data(), &length, reinterpret_cast<const Bytef*>(input.data()),
                                    static_cast<uLong>(input.size()));
    if (outcome.ok && !outcome.overflowed) {
        // zlib may stop short of a trailing byte we accept; both read a whole stream.
        FUZZ_CHECK(status == Z_OK);
        FUZZ_CHECK(length == out.size() && std::memcmp(reference.data(), out.data(), out.size()) == 0);
    }
    if (status == Z_OK && length <= kLimit) {
        FUZZ_CHECK(outcome.ok);
        FUZZ_CHECK(length == out.size() && std::memcmp(reference.data(), out.data(), out.size()) == 0);
    }
}

void checkPng(std::string_view bytes) {
    engine::DecodedImage ours;
    std::string reason;
    const bool accepted = engine::decodePngData(bytes, ours, reason);
    if (!accepted) {
        FUZZ_CHECK(!reason.empty());
        FUZZ_CHECK(ours.rgba.empty());
        return;
    }
    FUZZ_CHECK(ours.width > 0 && ours.height > 0);
    FUZZ_CHECK(ours.rgba.size() == static_cast<size_t>(ours.width) * static_cast<size_t>(ours.height) * 4);
    engine::DecodedImage theirs;
    if (engine::decodePng(bytes, "fuzz", theirs)) {
        FUZZ_CHECK(theirs.width == ours.width && theirs.height == ours.height);
        FUZZ_CHECK(theirs.rgba == ours.rgba);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1)
        checkInflate(rest);
    else
        checkPng(rest);
    return 0;
}
