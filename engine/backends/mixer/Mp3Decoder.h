#pragma once
// One MP3 file decoded a piece at a time (mpg123): 16-bit samples at the file's own rate and
// channel count. The mixer keeps a short effect whole and reads music through one of these as
// it plays, so a long track never sits in memory decoded.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Mp3Decoder {
public:
    /// Null, with `why` said, when the file cannot be opened or holds no MPEG audio.
    static std::unique_ptr<Mp3Decoder> open(const std::string& path, std::string& why);
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    /// Decodes up to `frames` frames (interleaved) into `out`. The frames written, 0 at the end
    /// of the file, -1 when the stream breaks.
    long read(int16_t* out, size_t frames);
    /// Back to the first frame (a looping track). False when the file cannot seek.
    bool rewind();

private:
    Mp3Decoder() = default;
    void* handle_ = nullptr; // mpg123_handle*
    int rate_ = 0;
    int channels_ = 0;
};

} // namespace engine
