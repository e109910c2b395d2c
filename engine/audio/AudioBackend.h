#pragma once
// What a sound device must do for the audio engine. The engine front (AudioEngine) resolves
// file names, hands out ids, keeps finish callbacks and reports missing files; a backend only
// plays already-resolved files under the ids it is given. Everything here is called on the
// main thread.

#include <string>
#include <vector>

namespace engine {

enum class AudioState { Stopped, Playing, Paused };

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// Loads or checks `path` (the resolved file of `file`) ahead of play. False when it cannot.
    virtual bool preload(const std::string& file, const std::string& path) = 0;
    /// Learns what a first play of `path` needs to know (never loading a sound that streams), so
    /// that play allocates nothing it could have found earlier. False when it cannot.
    virtual bool prepare(const std::string& /*file*/, const std::string& /*path*/) { return true; }
    /// Starts a sound under `id` (unique for the process, never reused). Volume is 0..1.
    /// False when it cannot play; the id is then dropped.
    virtual bool play(int id, const std::string& file, const std::string& path, bool loop, float volume) = 0;
    /// Unknown or finished ids are ignored by the calls below.
    virtual void stop(int id) = 0;
    virtual void stopAll() = 0;
    /// A sound paused by pause(id) stays paused through pauseAll/resumeAll; one paused only by
    /// pauseAll resumes with resumeAll.
    virtual void pause(int id) = 0;
    virtual void resume(int id) = 0;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    virtual void setVolume(int id, float volume) = 0;
    /// 0 for an unknown id.
    virtual float getVolume(int id) const = 0;
    virtual AudioState getState(int id) const = 0;
    /// Seconds played of a sound (loops counted from the start of the current round), or a
    /// negative number when the backend cannot tell.
    virtual double getPosition(int /*id*/) const { return -1.0; }
    /// Moves a playing or paused sound to `seconds` from its start; false when the backend
    /// cannot (the sound then plays on from where it is).
    virtual bool setPosition(int /*id*/, double /*seconds*/) { return false; }
    /// Seconds, or a negative number when the length cannot be read.
    virtual double getDuration(const std::string& file, const std::string& path) = 0;
    /// Every frame, on the main thread: append the ids of sounds that ended by themselves since
    /// the last call. A backend whose device thread learns of endings may instead hand them to
    /// AudioEngine::postFinished from that thread.
    virtual void update(std::vector<int>& finished) = 0;
    /// Stops everything and releases the device; a later play opens it again.
    virtual void shutdown() = 0;
};

} // namespace engine
