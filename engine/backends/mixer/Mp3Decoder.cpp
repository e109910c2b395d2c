/*
 * Decodes an MP3 through libmpg123: open() makes a handle, learns the file's rate and channel
 * count and pins the output to 16-bit samples of that shape, read() pulls frames on demand, and
 * rewind() seeks back to the start. The decoder object owns the handle as soon as there is one, so
 * when open() fails later on, the destructor closes and deletes it. read() relies on the channel
 * count that open() stores last.
 */
#include "engine/backends/mixer/Mp3Decoder.h"

#include <mpg123.h>

#include <mutex>

namespace engine {
namespace {

mpg123_handle* handleOf(void* handle) {
    return static_cast<mpg123_handle*>(handle);
}

bool initialised() {
    // mpg123 wants one init per process before its first handle (a no-op in newer versions).
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = mpg123_init() == MPG123_OK; });
    return ok;
}

} // namespace

std::unique_ptr<Mp3Decoder> Mp3Decoder::open(const std::string& path, std::string& why) {
    if (!initialised()) {
        why = "the MP3 decoder does not start";
        return nullptr;
    }
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) {
        why = mpg123_plain_strerror(error);
        return nullptr;
    }
    std::unique_ptr<Mp3Decoder> decoder(new Mp3Decoder());
    decoder->handle_ = handle;
    // Its own messages would go to standard error; ours go to the log.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    if (mpg123_open(handle, path.c_str()) != MPG123_OK) {
        why = mpg123_strerror(handle);
        return nullptr;
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        (channels != 1 && channels != 2)) {
        why = "no MPEG audio in it";
        return nullptr;
    }
    // The file's own rate and channels, always as signed 16-bit samples.
    mpg123_format_none(handle);
    // With every other output cleared, this is the one format mpg123 may deliver, so the frame
    // size read() counts with cannot change midway.
    if (mpg123_format(handle, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK) {
        why = mpg123_strerror(handle);
        return nullptr;
    }
    decoder->rate_ = static_cast<int>(rate);
    decoder->channels_ = channels;
    return decoder;
}

Mp3Decoder::~Mp3Decoder() {
    if (handle_) {
        mpg123_close(handleOf(handle_));
        mpg123_delete(handleOf(handle_));
    }
}

long Mp3Decoder::read(int16_t* out, size_t frames) {
    // mpg123 counts in bytes: 1152 stereo frames are 1152 * 2 * 2 = 4608.
    const size_t bytesWanted = frames * static_cast<size_t>(channels_) * sizeof(int16_t);
    size_t filled = 0;
    while (filled < bytesWanted) {
        size_t done = 0;
        const int status = mpg123_read(handleOf(handle_), reinterpret_cast<unsigned char*>(out) + filled,
                                       bytesWanted - filled, &done);
        // Added before the status is looked at, since a call can deliver its last bytes along with
        // MPG123_DONE.
        filled += done;
        if (status == MPG123_DONE) break;
        if (status == MPG123_NEW_FORMAT) continue; // the format was fixed at open
        // Sound decoded before the break is handed over first; -1 means this call got nothing.
        if (status != MPG123_OK)
            return filled > 0 ? static_cast<long>(filled / (channels_ * sizeof(int16_t))) : -1;
        // An OK without progress would otherwise loop forever.
        if (done == 0) break;
    }
    return static_cast<long>(filled / (static_cast<size_t>(channels_) * sizeof(int16_t)));
}

bool Mp3Decoder::rewind() {
    return mpg123_seek(handleOf(handle_), 0, SEEK_SET) >= 0;
}

} // namespace engine
