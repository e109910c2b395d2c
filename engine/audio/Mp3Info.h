#pragma once
// Length of an MP3 file read from its MPEG audio frame headers, without decoding. The headless
// audio backend needs it to end sounds at their real length; a real backend may use it for
// getDuration. Input is untrusted bytes: every read is bounds-checked.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct Mp3Info {
    int sampleRate = 0;      ///< Hz
    int channels = 0;        ///< 1 or 2
    int64_t frameCount = 0;  ///< audio frames (an encoder's Info/Xing frame is not counted)
    int64_t sampleCount = 0; ///< samples per channel, encoder delay and padding removed when known
    double seconds = 0.0;    ///< sampleCount / sampleRate
    bool gapless = false;    ///< the encoder's delay/padding tag was found and applied
};

/// Reads the length of MP3 data. Nothing when no complete audio frame is found.
/// Leading ID3v2 tags and trailing junk (ID3v1 tags, a cut-off last frame) are skipped.
std::optional<Mp3Info> readMp3Info(std::string_view bytes);

/// The same for a file on disk (read whole). Nothing when it cannot be read or parsed.
std::optional<Mp3Info> readMp3InfoFromFile(const std::string& path);

} // namespace engine
