/*
 * Plays MP3 sounds by adding up a fixed set of voices into 16-bit stereo whenever the host pulls.
 * A voice reads either a clip, decoded whole and shared, or a stream, whose ring the game thread
 * fills and the pull empties. lock_ guards the voices and rings; decoding, opening files and
 * freeing sounds happen outside it, so a pull waits only for short work. A sound that runs out is
 * only marked ended by the pull; the game thread's next update() reports its id, frees the voice
 * and tops up the streams, so update() has to be called regularly.
 */
#include "engine/backends/mixer/Mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Mp3Info.h"
#include "engine/backends/mixer/Mp3Decoder.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Frames added up at once in a pull: the sum lives on the audio thread's stack.
constexpr size_t kChunk = 256;
// Frames decoded at a time, and the most a stream decodes in one update (a frame's share and
// more: a stalled game thread catches up within a few frames).
constexpr size_t kDecodeFrames = 4096;
// Four full decodes of kDecodeFrames; at 44100 Hz that is about 0.37 seconds of sound in one
// update.
constexpr size_t kTopUpPerUpdate = 16384;
// What a new stream decodes before its first pull.
constexpr double kFirstDecodeSeconds = 0.25;

// The sum is already in 16-bit units, so it is only rounded and clamped: two loud voices adding up
// to 40000 give 32767 instead of wrapping to a negative sample.
int16_t toSample(float value) {
    const long rounded = std::lrint(value);
    return static_cast<int16_t>(std::clamp<long>(rounded, -32768, 32767));
}

} // namespace

// Reserved up front because these lists are pushed to while lock_ is held, where an allocation
// would keep the pull waiting. The released lists are emptied after each operation, so one entry
// per voice is enough for them.
Mixer::Mixer() {
    releasedClips_.reserve(kVoices);
    releasedStreams_.reserve(kVoices);
    collected_.reserve(2 * kVoices);
}

Mixer::~Mixer() {
    stopAll();
}

// Never deleted, so no destructor runs at exit while a host thread may still be pulling.
Mixer& Mixer::process() {
    static Mixer* mixer = new Mixer();
    return *mixer;
}

// --- Sources --------------------------------------------------------------------------------

void Mixer::warnOnce(const std::string& path, const std::string& file, const std::string& why) {
    if (warned_.insert(path).second)
        logAt(LogLevel::Warning, "audio: cannot play %s (%s): %s", file.c_str(), path.c_str(), why.c_str());
}

// Leaves one of three results in clips_: a decoded clip, a null entry meaning "known, but stream
// it", or no entry after a failure, so that a later call tries the file again. Both kinds of entry
// count as success here; play() tells them apart.
bool Mixer::preload(const std::string& file, const std::string& path) {
    auto known = clips_.find(path);
    if (known != clips_.end()) return true;
    std::string why;
    std::unique_ptr<Mp3Decoder> decoder = Mp3Decoder::open(path, why);
    if (!decoder) {
        warnOnce(path, file, why);
        return false;
    }
    auto clip = std::make_shared<Clip>();
    clip->rate = decoder->rate();
    clip->channels = decoder->channels();
    const auto longest = static_cast<size_t>(kLongestKeptSeconds * clip->rate);
    const size_t channels = static_cast<size_t>(clip->channels);
    for (;;) {
        const size_t had = clip->samples.size();
        // Grows by a whole block, lets the decoder write straight into the new end, then trims to
        // what came. In stereo, with 8192 samples held and 1000 frames read, the size goes to
        // 16384 and back to 10192.
        clip->samples.resize(had + kDecodeFrames * channels);
        const long got = decoder->read(clip->samples.data() + had, kDecodeFrames);
        // A broken file is dropped whole: the part decoded so far is not cached.
        if (got < 0) {
            warnOnce(path, file, "the MPEG stream breaks off");
            return false;
        }
        clip->samples.resize(had + static_cast<size_t>(got) * channels);
        if (got == 0) break;
        // Tested after each block, so a long file costs at most one block beyond the limit before
        // it is given up.
        if (clip->frames() > longest) {
            // Too long to keep decoded: its plays stream.
            clips_[path] = nullptr;
            return true;
        }
    }
    if (clip->frames() == 0) {
        warnOnce(path, file, "no sound in it");
        return false;
    }
    // Growing block by block leaves spare capacity, which would otherwise stay for as long as the
    // clip is cached.
    clip->samples.shrink_to_fit();
    clips_[path] = std::move(clip);
    return true;
}

// Only checks that the file opens: the decoder is a temporary, gone at once, and nothing is
// cached.
bool Mixer::prepare(const std::string& file, const std::string& path) {
    if (clips_.count(path)) return true;
    std::string why;
    if (Mp3Decoder::open(path, why)) return true;
    warnOnce(path, file, why);
    return false;
}

std::unique_ptr<Mixer::Stream> Mixer::openStream(const std::string& file, const std::string& path,
                                                 bool loop) {
    std::string why;
    auto stream = std::make_unique<Stream>();
    stream->decoder = Mp3Decoder::open(path, why);
    if (!stream->decoder) {
        warnOnce(path, file, why);
        return nullptr;
    }
    stream->loop = loop;
    stream->rate = stream->decoder->rate();
    stream->channels = stream->decoder->channels();
    const auto channels = static_cast<size_t>(stream->channels);
    // The ring holds interleaved samples, while head, count and capacity() are in frames; hence
    // the factor of channels here and at each access.
    stream->ring.assign(static_cast<size_t>(kStreamAheadSeconds * stream->rate) * channels, 0);
    stream->scratch.assign(kDecodeFrames * channels, 0);
    // At 44100 Hz this asks for 11025 frames: reads of 4096, 4096 and 2833 when each comes back
    // full.
    topUp(*stream, static_cast<size_t>(kFirstDecodeSeconds * stream->rate));
    size_t decoded = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        decoded = stream->count;
    }
    if (decoded == 0) {
        // Nothing decodes: not worth a voice.
        warnOnce(path, file, "no sound in it");
        return nullptr;
    }
    return stream;
}

// Decodes up to `most` frames into the ring. Call it without lock_, which it takes itself, and
// from the game thread only: the decoder and scratch buffer have no lock of their own.
void Mixer::topUp(Stream& stream, size_t most) {
    const auto channels = static_cast<size_t>(stream.channels);
    size_t added = 0;
    bool rewound = false; // a loop that rewinds onto nothing must not spin
    while (added < most) {
        size_t room = 0;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (stream.atEnd) return;
            // Still valid after the lock is let go for decoding: meanwhile a pull can only take
            // frames out, so the room can grow but not shrink.
            room = stream.capacity() - stream.count;
        }
        if (room == 0) return;
        const size_t want = std::min({room, kDecodeFrames, most - added});
        const long got = stream.decoder->read(stream.scratch.data(), want);
        if (got == 0 && stream.loop && !rewound && stream.decoder->rewind()) {
            rewound = true;
            continue;
        }
        std::lock_guard<std::mutex> hold(lock_);
        // A decoding error ends the stream just as the end of the file does, looping or not;
        // frames already in the ring are still played.
        if (got <= 0) {
            stream.atEnd = true;
            return;
        }
        rewound = false;
        const size_t capacity = stream.capacity();
        for (size_t f = 0; f < static_cast<size_t>(got); ++f) {
            // Worked out from the head as it is now, since pulls may have moved it during the
            // decode. With capacity 100, head 90 and count 5, the first new frame goes to slot 95
            // and the sixth to slot 0.
            const size_t slot = (stream.head + stream.count + f) % capacity;
            std::copy_n(stream.scratch.data() + f * channels, channels, stream.ring.data() + slot * channels);
        }
        stream.count += static_cast<size_t>(got);
        stream.decoded += got;
        added += static_cast<size_t>(got);
    }
}

// --- Voices ---------------------------------------------------------------------------------

Mixer::Voice* Mixer::find(int id) {
    for (Voice& voice : voices_)
        if (voice.id == id && id != 0) return &voice;
    return nullptr;
}

const Mixer::Voice* Mixer::find(int id) const {
    for (const Voice& voice : voices_)
        if (voice.id == id && id != 0) return &voice;
    return nullptr;
}

// Needs lock_ held. The clip and stream are moved to the released lists instead of being freed
// here; the caller clears those lists once it has unlocked.
void Mixer::release(Voice& voice) {
    if (voice.clip) releasedClips_.push_back(std::move(voice.clip));
    if (voice.stream) releasedStreams_.push_back(std::move(voice.stream));
    voice = Voice();
}

// Needs lock_ held. Takes the first slot that is free or has ended; failing that, the clip voice
// started longest ago, so of clips started 3rd, 7th and 9th the 3rd goes. Streams are never pushed
// out.
Mixer::Voice* Mixer::freeSlot() {
    Voice* oldest = nullptr;
    for (Voice& voice : voices_) {
        if (voice.id == 0) return &voice;
        if (voice.ended) {
            // update() has not seen this end yet, so it is noted before the slot is wiped;
            // otherwise the sound's finish would go unreported.
            collected_.push_back(Ended{voice.endedAt, voice.started, voice.id});
            release(voice);
            return &voice;
        }
        if (voice.clip && (!oldest || voice.started < oldest->started)) oldest = &voice;
    }
    if (!oldest) return nullptr; // every voice streams
    // Its end comes early; a looping sound never says it ended.
    if (!oldest->loop) collected_.push_back(Ended{mixedFrames_, oldest->started, oldest->id});
    release(*oldest);
    return oldest;
}

bool Mixer::play(int id, const std::string& file, const std::string& path, bool loop, float volume) {
    if (id <= 0) return false;
    std::shared_ptr<const Clip> clip;
    std::unique_ptr<Stream> stream;
    auto known = clips_.find(path);
    // A path never preloaded and one found too long both end up streaming.
    if (known != clips_.end() && known->second) {
        clip = known->second;
    } else {
        // Opened before lock_ is taken, because reading and decoding the file may be slow and
        // topUp() locks for itself.
        stream = openStream(file, path, loop);
        if (!stream) return false;
    }
    bool placed = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (Voice* voice = freeSlot()) {
            voice->id = id;
            // A running number, not a time: it gives voices a strict order of age for freeSlot().
            voice->started = nextStart_++;
            voice->loop = loop;
            voice->volume = std::clamp(volume, 0.0f, 1.0f);
            voice->clip = std::move(clip);
            voice->stream = std::move(stream);
            placed = true;
        }
    }
    releasedClips_.clear();
    releasedStreams_.clear();
    if (!placed) logAt(LogLevel::Debug, "audio: every voice streams; %s not played", file.c_str());
    return placed;
}

// Adds nothing to collected_, so stopping a sound does not make update() report it as finished.
void Mixer::stop(int id) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (Voice* voice = find(id)) release(*voice);
    }
    releasedClips_.clear();
    releasedStreams_.clear();
}

void Mixer::stopAll() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (Voice& voice : voices_)
            if (voice.id != 0) release(voice);
    }
    collected_.clear(); // a stopped sound never says it finished
    releasedClips_.clear();
    releasedStreams_.clear();
}

void Mixer::pause(int id) {
    std::lock_guard<std::mutex> hold(lock_);
    if (Voice* voice = find(id)) voice->pausedByGame = true;
}

void Mixer::resume(int id) {
    std::lock_guard<std::mutex> hold(lock_);
    if (Voice* voice = find(id)) voice->pausedByGame = false;
}

// Marks only voices not already paused, and resumeAll() clears only that mark, so a sound the game
// paused itself stays paused afterwards.
void Mixer::pauseAll() {
    std::lock_guard<std::mutex> hold(lock_);
    for (Voice& voice : voices_)
        if (voice.id != 0 && !voice.paused()) voice.pausedByAll = true;
}

void Mixer::resumeAll() {
    std::lock_guard<std::mutex> hold(lock_);
    for (Voice& voice : voices_)
        voice.pausedByAll = false;
}

// A pull holds lock_ from start to end, so the new volume is heard from the next pull on.
void Mixer::setVolume(int id, float volume) {
    std::lock_guard<std::mutex> hold(lock_);
    if (Voice* voice = find(id)) voice->volume = std::clamp(volume, 0.0f, 1.0f);
}

float Mixer::getVolume(int id) const {
    std::lock_guard<std::mutex> hold(lock_);
    const Voice* voice = find(id);
    return voice && !voice->ended ? voice->volume : 0.0f;
}

// A voice that has ended but is not yet collected already counts as stopped, as it does in
// getVolume().
AudioState Mixer::getState(int id) const {
    std::lock_guard<std::mutex> hold(lock_);
    const Voice* voice = find(id);
    if (!voice || voice->ended) return AudioState::Stopped;
    return voice->paused() ? AudioState::Paused : AudioState::Playing;
}

// Counts frames decoded, not heard, and goes on counting through each round of a loop; 0 for a
// clip.
int64_t Mixer::decodedFrames(int id) const {
    std::lock_guard<std::mutex> hold(lock_);
    const Voice* voice = find(id);
    return voice && voice->stream ? voice->stream->decoded : 0;
}

// Appends to finished without clearing it. Streams are only noted under the lock and topped up
// after it, since topUp() locks again.
void Mixer::update(std::vector<int>& finished) {
    Stream* streams[kVoices];
    size_t streamCount = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (Voice& voice : voices_) {
            if (voice.id == 0) continue;
            if (voice.ended) {
                collected_.push_back(Ended{voice.endedAt, voice.started, voice.id});
                release(voice);
            } else if (voice.stream) {
                streams[streamCount++] = voice.stream.get();
            }
        }
    }
    releasedClips_.clear();
    releasedStreams_.clear();
    // Gathered in slot order, which says nothing about when sounds ended; Ended's own ordering
    // decides the order reported.
    std::sort(collected_.begin(), collected_.end());
    for (const Ended& ended : collected_)
        finished.push_back(ended.id);
    collected_.clear();
    // Only this thread frees a stream, so these stay valid without the lock.
    for (size_t i = 0; i < streamCount; ++i)
        topUp(*streams[i], kTopUpPerUpdate);
}

// --- The pull -------------------------------------------------------------------------------

void Mixer::mixVoice(Voice& voice, float* sum, size_t frames, int rate) {
    const float gain = voice.volume;
    const auto end = [&](size_t atFrame) {
        voice.ended = true;
        voice.endedAt = mixedFrames_ + atFrame;
    };
    if (voice.clip) {
        const Clip& clip = *voice.clip;
        const size_t length = clip.frames();
        const size_t channels = static_cast<size_t>(clip.channels);
        // Source frames per output frame: a 22050 Hz clip pulled at 44100 Hz moves 0.5 each time.
        const double step = static_cast<double>(clip.rate) / rate;
        for (size_t k = 0; k < frames; ++k) {
            if (voice.at >= length) {
                end(k);
                return;
            }
            // The last frame blends into the first when looping and into silence otherwise. In a
            // clip of 10 frames, frame 9 is followed by 0 or by 10, and 10 reads as 0.0.
            const size_t next = voice.at + 1 < length ? voice.at + 1 : (voice.loop ? 0 : length);
            const auto frac = static_cast<float>(voice.frac);
            for (size_t side = 0; side < 2; ++side) {
                const size_t c = channels == 2 ? side : 0;
                const float a = clip.samples[voice.at * channels + c];
                const float b = next < length ? clip.samples[next * channels + c] : 0.0f;
                sum[2 * k + side] += (a + (b - a) * frac) * gain;
            }
            voice.frac += step;
            const auto advance = static_cast<size_t>(voice.frac);
            voice.frac -= static_cast<double>(advance);
            voice.at += advance;
            // A remainder, not one subtraction, because a step may be longer than a tiny clip: at
            // 7 in a clip of 3 frames becomes 1.
            if (voice.loop && voice.at >= length) voice.at %= length;
        }
        // Ran out exactly at the end of the chunk: marked now, so the end is not put off to the
        // next pull.
        if (voice.at >= length) end(frames);
        return;
    }
    Stream& stream = *voice.stream;
    const size_t capacity = stream.capacity();
    const size_t channels = static_cast<size_t>(stream.channels);
    const double step = static_cast<double>(stream.rate) / rate;
    for (size_t k = 0; k < frames; ++k) {
        if (stream.count == 0) {
            if (stream.atEnd) end(k);
            return; // otherwise the game thread has not decoded enough yet: a gap, not an end
        }
        // The last frame waits for its successor while more is to come; blending it into silence
        // now would be heard as a click.
        if (stream.count == 1 && !stream.atEnd) return;
        const size_t next = (stream.head + 1) % capacity;
        const auto frac = static_cast<float>(voice.frac);
        for (size_t side = 0; side < 2; ++side) {
            const size_t c = channels == 2 ? side : 0;
            const float a = stream.ring[stream.head * channels + c];
            const float b = stream.count > 1 ? stream.ring[next * channels + c] : 0.0f;
            sum[2 * k + side] += (a + (b - a) * frac) * gain;
        }
        voice.frac += step;
        const auto advance = static_cast<size_t>(voice.frac);
        voice.frac -= static_cast<double>(advance);
        // A step can pass the last frame held; count is unsigned and would wrap below zero.
        const size_t popped = std::min(advance, stream.count);
        stream.head = (stream.head + popped) % capacity;
        stream.count -= popped;
    }
    if (stream.count == 0 && stream.atEnd) end(frames);
}

// Writes 2 * frames interleaved samples. While held or at a refused rate it writes silence without
// touching the voices, so they keep their places.
void Mixer::mix(int16_t* out, size_t frames, int sampleRate) {
    if (!out || frames == 0) return;
    const bool rateOk = sampleRate >= kLowestRate && sampleRate <= kHighestRate;
    if (!rateOk && !warnedRate_.exchange(true))
        logAt(LogLevel::Warning, "audio: the host pulls at %d Hz, which no device runs at; silence",
              sampleRate);
    if (!rateOk || held_.load()) {
        std::fill_n(out, 2 * frames, int16_t(0));
        return;
    }
    float sum[2 * kChunk];
    std::lock_guard<std::mutex> hold(lock_);
    // A pull of 600 frames goes out as chunks of 256, 256 and 88.
    for (size_t done = 0; done < frames;) {
        const size_t n = std::min(kChunk, frames - done);
        std::fill_n(sum, 2 * n, 0.0f);
        for (Voice& voice : voices_)
            if (voice.id != 0 && !voice.ended && !voice.paused()) mixVoice(voice, sum, n, sampleRate);
        for (size_t i = 0; i < 2 * n; ++i)
            out[2 * done + i] = toSample(sum[i]);
        // Moved on only after the voices are mixed: mixVoice() adds its offset to the chunk's
        // first frame to date an end.
        mixedFrames_ += n;
        done += n;
    }
}

// Reads the file itself and needs no preload; -1.0 means its length could not be found.
double MixerAudioBackend::getDuration(const std::string&, const std::string& path) {
    auto info = readMp3InfoFromFile(path);
    return info ? info->seconds : -1.0;
}

} // namespace engine
