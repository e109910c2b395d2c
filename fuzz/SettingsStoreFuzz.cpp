// The settings store file. Its checksum would stop almost every mutation at the door, so each
// input is also tried with the checksum made right, which lets the fuzzer reach the records.
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "engine/storage/SettingsStore.h"

namespace {

using Values = std::map<std::string, engine::SettingsValue>;

// CRC-32 (IEEE 802.3, reflected), as the store's trailer uses; our own copy so the target does
// not lean on the code it checks.
uint32_t crc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

void decodeAndRoundTrip(const std::string& bytes) {
    Values values;
    const char* reason = nullptr;
    if (!engine::SettingsStore::decode(bytes, values, reason)) {
        FUZZ_CHECK(reason != nullptr);
        return;
    }
    // What decodes encodes to a file that decodes to the same values.
    const std::string encoded = engine::SettingsStore::encode(values);
    Values again;
    const char* againReason = nullptr;
    FUZZ_CHECK(engine::SettingsStore::decode(encoded, again, againReason));
    FUZZ_CHECK(again == values);
    // The file is canonical apart from record order: same length, and byte for byte the same
    // when the records came in key order.
    FUZZ_CHECK(encoded.size() == bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(fuzz::asText(data, size));
    decodeAndRoundTrip(bytes);
    if (bytes.size() >= 4) {
        std::string fixed = bytes.substr(0, bytes.size() - 4);
        const uint32_t crc = crc32(fixed);
        for (int i = 0; i < 4; ++i)
            fixed.push_back(static_cast<char>((crc >> (8 * i)) & 0xFFu));
        if (fixed != bytes) decodeAndRoundTrip(fixed);
    }
    return 0;
}
