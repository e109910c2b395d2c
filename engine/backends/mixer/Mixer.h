#pragma once
// A mixer that a host's audio thread pulls: the game plays, stops and pauses sounds on its own
// thread, and the host asks for the next stretch of interleaved stereo 16-bit PCM at the rate
// its device runs at, whenever its device needs it.
//
// Short effects are decoded once (preload) and kept; anything else streams: a voice holds an
// MP3 decoder and about a second of decoded sound ahead, topped up by the game thread every
// frame, so a track is never decoded whole. The pull only reads what is already decoded: it
// takes the lock for as long as it adds up the voices of one request and never decodes,
// allocates or frees under it. Whatever the pull ends or the game drops is freed on the game
// thread. Finished sounds are collected by update() on the game thread, in the order they
// ended.
//
// With no pull at all (a host without an audio device) voices never advance; a full table
// gives the oldest effect's place to the new sound, so memory stays bounded.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class Mp3Decoder;

class Mixer {
public:
    static constexpr int kVoices = 32;
    /// Rates a host may pull at.
    static constexpr int kLowestRate = 8000;
    static constexpr int kHighestRate = 192000;
    /// Decoded sound a stream keeps ahead of what was pulled.
    static constexpr double kStreamAheadSeconds = 1.0;
    /// A preloaded file longer than this streams instead of being kept decoded.
    static constexpr double kLongestKeptSeconds = 20.0;

    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    /// The process's mixer, which the host pulls: made on first use and never destroyed, so a
    /// pull racing the game's end still finds it.
    static Mixer& process();

    // Game thread -------------------------------------------------------------------------
    /// Decodes `path` whole and keeps it for its plays. False when it cannot be decoded.
    bool preload(const std::string& file, const std::string& path);
    /// Checks `path` holds MPEG audio, without decoding it.
    bool prepare(const std::string& file, const std::string& path);
    bool play(int id, const std::string& file, const std::string& path, bool loop, float volume);
    void stop(int id);
    void stopAll();
    void pause(int id);
    void resume(int id);
    void pauseAll();
    void resumeAll();
    void setVolume(int id, float volume);
    float getVolume(int id) const;
    AudioState getState(int id) const;
    /// Tops up every stream and appends the ids of sounds that ended by themselves since the
    /// last call, in the order they ended.
    void update(std::vector<int>& finished);
    /// Source frames a stream has decoded so far (0 for an unknown id or a kept effect).
    int64_t decodedFrames(int id) const;

    // Audio thread ------------------------------------------------------------------------
    /// Fills `out` with `frames` interleaved stereo frames at `sampleRate` Hz. Silence when
    /// nothing plays, while held, or at a rate outside kLowestRate..kHighestRate.
    void mix(int16_t* out, size_t frames, int sampleRate);

    // Any thread ---------------------------------------------------------------------------
    /// A held mixer gives silence and advances no sound (the host's app is paused).
    void setHeld(bool held) { held_.store(held); }
    bool isHeld() const { return held_.load(); }

private:
    struct Clip {
        int rate = 0;
        int channels = 0;
        std::vector<int16_t> samples;
        size_t frames() const { return samples.size() / static_cast<size_t>(channels); }
    };
    struct Stream {
        std::unique_ptr<Mp3Decoder> decoder; // game thread only
        std::vector<int16_t> scratch;        // game thread only
        bool loop = false;                   // game thread only
        int rate = 0;
        int channels = 0;
        std::vector<int16_t> ring; // under the lock
        size_t head = 0;           // first frame not yet mixed
        size_t count = 0;          // frames decoded ahead
        bool atEnd = false;        // the decoder has nothing more
        int64_t decoded = 0;
        size_t capacity() const { return ring.size() / static_cast<size_t>(channels); }
    };
    struct Voice {
        int id = 0; // 0: a free slot
        uint64_t started = 0;
        bool loop = false;
        float volume = 1.0f;
        bool pausedByGame = false;
        bool pausedByAll = false;
        bool ended = false;
        uint64_t endedAt = 0; // output frames mixed when it ended
        std::shared_ptr<const Clip> clip;
        std::unique_ptr<Stream> stream;
        size_t at = 0; // clip: the frame under the play head
        double frac = 0.0;
        bool paused() const { return pausedByGame || pausedByAll; }
    };
    struct Ended {
        uint64_t at;
        uint64_t started;
        int id;
        bool operator<(const Ended& other) const {
            return at != other.at ? at < other.at : started < other.started;
        }
    };

    Voice* find(int id);
    const Voice* find(int id) const;
    /// A free slot, or the oldest effect's (said as ended when it would have ended by itself).
    Voice* freeSlot();
    /// Empties a slot; what it held goes to `released_`, freed after the lock is let go.
    void release(Voice& voice);
    std::shared_ptr<const Clip> clipFor(const std::string& file, const std::string& path);
    std::unique_ptr<Stream> openStream(const std::string& file, const std::string& path, bool loop);
    /// Decodes until the stream's ring is full or `most` frames were added.
    void topUp(Stream& stream, size_t most);
    void warnOnce(const std::string& path, const std::string& file, const std::string& why);
    void mixVoice(Voice& voice, float* sum, size_t frames, int rate);

    mutable std::mutex lock_;
    Voice voices_[kVoices];    // under lock_
    std::vector<Ended> ended_; // under lock_; never more than kVoices + stolen
    uint64_t mixedFrames_ = 0; // under lock_
    uint64_t nextStart_ = 1;   // game thread
    std::atomic<bool> held_{false};
    std::atomic<bool> warnedRate_{false};

    // Game thread only.
    std::map<std::string, std::shared_ptr<const Clip>> clips_; // null: the file streams
    std::set<std::string> warned_;
    std::vector<std::shared_ptr<const Clip>> releasedClips_;
    std::vector<std::unique_ptr<Stream>> releasedStreams_;
    std::vector<Ended> collected_;
};

/// The engine's audio backend over a mixer that outlives it: a new game installs one, and its
/// end stops the mixer's sounds without destroying the mixer the host still pulls.
class MixerAudioBackend : public AudioBackend {
public:
    explicit MixerAudioBackend(Mixer& mixer) : mixer_(mixer) {}
    ~MixerAudioBackend() override { mixer_.stopAll(); }

    bool preload(const std::string& file, const std::string& path) override {
        return mixer_.preload(file, path);
    }
    bool prepare(const std::string& file, const std::string& path) override {
        return mixer_.prepare(file, path);
    }
    bool play(int id, const std::string& file, const std::string& path, bool loop, float volume) override {
        return mixer_.play(id, file, path, loop, volume);
    }
    void stop(int id) override { mixer_.stop(id); }
    void stopAll() override { mixer_.stopAll(); }
    void pause(int id) override { mixer_.pause(id); }
    void resume(int id) override { mixer_.resume(id); }
    void pauseAll() override { mixer_.pauseAll(); }
    void resumeAll() override { mixer_.resumeAll(); }
    void setVolume(int id, float volume) override { mixer_.setVolume(id, volume); }
    float getVolume(int id) const override { return mixer_.getVolume(id); }
    AudioState getState(int id) const override { return mixer_.getState(id); }
    double getDuration(const std::string& file, const std::string& path) override;
    void update(std::vector<int>& finished) override { mixer_.update(finished); }
    void shutdown() override { mixer_.stopAll(); }

    Mixer& mixer() { return mixer_; }

private:
    Mixer& mixer_;
};

} // namespace engine
