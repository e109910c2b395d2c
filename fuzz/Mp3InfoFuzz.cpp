// MP3 lengths read from frame headers: the headless backend ends sounds at these lengths, so
// damaged or hostile files must give a sane length or none.
#include <cmath>

#include "FuzzSupport.h"
#include "engine/audio/Mp3Info.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<engine::Mp3Info> info = engine::readMp3Info(fuzz::asText(data, size));
    if (!info) return 0;
    static constexpr int rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    bool knownRate = false;
    for (int rate : rates)
        knownRate = knownRate || info->sampleRate == rate;
    FUZZ_CHECK(knownRate);
    FUZZ_CHECK(info->channels == 1 || info->channels == 2);
    FUZZ_CHECK(info->frameCount >= 1);
    // Every frame is more than its four header bytes, and none is counted twice.
    FUZZ_CHECK(info->frameCount <= static_cast<int64_t>(size / 5));
    FUZZ_CHECK(info->sampleCount >= 0 && info->sampleCount <= info->frameCount * 1152);
    FUZZ_CHECK(std::isfinite(info->seconds) && info->seconds >= 0);
    FUZZ_CHECK(info->seconds == static_cast<double>(info->sampleCount) / info->sampleRate);
    return 0;
}
