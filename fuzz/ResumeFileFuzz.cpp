// The resume file: a header (version, body length, CRC-32) over the game's saved state
// (version 2) or over the model's lines and the game's record (version 1, still read). Its
// checksum would stop nearly every mutation at the door, so each input is also tried as a body
// under headers of both versions made right. Whatever decodes encodes to a file that decodes
// to the same state, or model and record (a number may be spelt otherwise: see game_record),
// and encoding that is a fixed point; a wrong length or checksum never decodes.
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "resume/ResumeFile.h"

namespace {

// CRC-32 (IEEE 802.3, reflected): our own copy, so the target does not lean on the code it checks.
uint32_t crc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

std::string header(size_t length, uint32_t crc, int version) {
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "%08x", crc);
    return "numbrel-resume " + std::to_string(version) + "\nlength " + std::to_string(length) + "\ncrc32 " +
           checksum + "\n";
}

void decodeAndRoundTrip(const std::string& bytes) {
    std::string why;
    const auto data = resume::decodeResume(bytes, why);
    if (!data) {
        FUZZ_CHECK(!why.empty());
        return;
    }
    if (!data->saved) FUZZ_CHECK(!data->model.empty() && data->model.back() == '\n');
    const std::string encoded = resume::encodeResume(*data);
    std::string againWhy;
    const auto again = resume::decodeResume(encoded, againWhy);
    FUZZ_CHECK(again && again->saved == data->saved && again->model == data->model &&
               again->record == data->record);
    FUZZ_CHECK(resume::encodeResume(*again) == encoded);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(fuzz::asText(data, size));
    decodeAndRoundTrip(bytes);
    // The input as a body under a right header, and under headers one byte or one bit off.
    const uint32_t crc = crc32(bytes);
    std::string why;
    for (int version : {1, 2}) {
        decodeAndRoundTrip(header(bytes.size(), crc, version) + bytes);
        FUZZ_CHECK(!resume::decodeResume(header(bytes.size() + 1, crc, version) + bytes, why));
        FUZZ_CHECK(!resume::decodeResume(header(bytes.size(), crc ^ 1u, version) + bytes, why));
    }
    return 0;
}
