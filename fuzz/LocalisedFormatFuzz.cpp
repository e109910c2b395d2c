// Host texts that carry a number ("LEVEL %d") are checked and filled in by our own code, never
// handed to printf. The checked subset must behave exactly as printf would, and nothing a host
// sends may produce an over-long label or break UTF-8.
#include <climits>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "app/LocalisedFormat.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first four bytes are the number (little-endian), the rest the host text.
    if (size < 4) return 0;
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(data[i]) << (8 * i);
    const auto value = static_cast<int>(static_cast<int32_t>(bits));
    const std::string text(fuzz::asText(data + 4, size - 4));

    const std::string result = formatLocalised(text, value);
    FUZZ_CHECK(result.size() <= localisedTextMaxBytes);
    if (fuzz::isValidUtf8(text)) FUZZ_CHECK(fuzz::isValidUtf8(result));

    if (isCheckedIntegerFormat(text)) {
        // printf as the reference for the subset the checker lets through. Only here, in the
        // fuzzer, and only for a text that passed the checker: the game never does this.
        if (text.find('\0') == std::string::npos) {
            char reference[4096];
            const int written = std::snprintf(reference, sizeof reference, text.c_str(), value);
            FUZZ_CHECK(written >= 0);
            if (static_cast<size_t>(written) < sizeof reference)
                FUZZ_CHECK(result == cutToUtf8Boundary(std::string(reference, static_cast<size_t>(written)),
                                                       localisedTextMaxBytes));
        }
    } else {
        // Not a format: the text as it stands, then the number.
        const std::string number = std::to_string(value);
        const std::string whole = text.empty() ? number : text + " " + number;
        FUZZ_CHECK(result == cutToUtf8Boundary(whole, localisedTextMaxBytes));
    }
    return 0;
}
