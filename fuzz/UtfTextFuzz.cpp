// Texts crossing to and from the host (UTF-8 <-> UTF-16 on the host channel) and texts labels
// decode: any bytes in, well-formed text out, and valid text unchanged by a round trip.
#include <string>

#include "FuzzSupport.h"
#include "engine/graphics/LabelText.h"
#include "engine/host/HostChannel.h"

namespace {

bool hasUnpairedSurrogate(const std::u16string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return true;
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

std::u32string codePointsOf(const std::u16string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size()) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        }
        out.push_back(code);
    }
    return out;
}

// The UTF-16 text with each unpaired surrogate replaced by U+FFFD.
std::u16string repaired(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            out.push_back(unit);
            out.push_back(text[++i]);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            out.push_back(u'\uFFFD');
        } else {
            out.push_back(unit);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes as UTF-8 from the game.
    const std::string utf8(fuzz::asText(data, size));
    const bool valid = fuzz::isValidUtf8(utf8);
    const std::u16string utf16 = engine::utf8ToUtf16(utf8);
    FUZZ_CHECK(!hasUnpairedSurrogate(utf16));
    const std::string back = engine::utf16ToUtf8(utf16);
    FUZZ_CHECK(fuzz::isValidUtf8(back));
    if (valid) FUZZ_CHECK(back == utf8);

    // The same bytes as a label's text.
    std::u32string codes;
    engine::decodeUtf8(utf8, codes);
    FUZZ_CHECK(codes.size() == engine::utf8Length(utf8));
    for (char32_t code : codes)
        FUZZ_CHECK(code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF));
    // One decoder behind both: the host is sent the very characters a label would show.
    FUZZ_CHECK(codes == codePointsOf(utf16));

    // The bytes as UTF-16 from the host (little-endian units).
    std::u16string fromHost;
    for (size_t i = 0; i + 1 < size; i += 2)
        fromHost.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    const std::string hostText = engine::utf16ToUtf8(fromHost);
    FUZZ_CHECK(fuzz::isValidUtf8(hostText));
    FUZZ_CHECK(engine::utf8ToUtf16(hostText) == repaired(fromHost));
    return 0;
}
