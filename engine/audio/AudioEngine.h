#pragma once
// The audio engine: sound effects and music by file name, over one current backend.
//
// Static access: `engine::AudioEngine::play2d("button.mp3")`. Names are looked up through
// FileUtils' search folders; a name that is not there is reported once per call through
// reportMissingAsset("sound", name) and the call fails softly (-1, false or a negative length).
// The default backend is the headless one (HeadlessAudio.h), created on first use; a desktop
// build installs its own with setBackend before the game starts. Main thread only, except
// postFinished.

#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine {

class HeadlessAudioBackend;

/// Called once when a sound ends by itself, on the main thread: never after stop(), stopAll()
/// or end(), never for a looping sound. The callback may start, stop or pause other sounds.
using AudioFinishCallback = std::function<void(int id, const std::string& file)>;

class AudioEngine {
public:
    static constexpr int kInvalidId = -1;

    /// Readies `file` so that its first play starts at once. False when missing or unreadable.
    static bool preload(const std::string& file);
    /// Finds `file` and what its first play needs to know without loading it (music streams, so
    /// preloading it would hold nothing): that first play, in the middle of a game, then does no
    /// search. Records nothing. False when missing or unreadable.
    static bool prepare(const std::string& file);
    /// Starts `file` once or looping; volume 0..1 (clamped). Returns the sound's id (positive,
    /// never reused), or kInvalidId when the file is missing or cannot be played.
    static int play2d(const std::string& file, bool loop = false, float volume = 1.0f);
    /// The calls taking an id ignore kInvalidId and ids that have finished or were stopped.
    static void stop(int id);
    static void stopAll();
    static void pause(int id);
    static void resume(int id);
    /// For the app going to the background: pauses what plays; resumeAll restarts only those,
    /// so a sound the game paused itself stays paused.
    static void pauseAll();
    static void resumeAll();
    static void setVolume(int id, float volume);
    /// The sound's volume (0..1), 0 for an unknown id.
    static float getVolume(int id);
    static AudioState getState(int id);
    /// Seconds played of the sound, negative when not known (an unknown id, or a backend that
    /// cannot tell).
    static double getCurrentTime(int id);
    /// Moves the sound to `seconds` from its start; false when it cannot be moved.
    static bool setCurrentTime(int id, double seconds);
    /// Replaces the finish callback of a sound that is still playing or paused.
    static void setFinishCallback(int id, AudioFinishCallback callback);
    /// Length of `file` in seconds, or a negative number when missing or unreadable.
    static double getDuration(const std::string& file);
    /// Shuts the audio down: every sound stops without a finish callback and the device is
    /// released. Later calls work again (the backend reopens).
    static void end();

    // Backends ------------------------------------------------------------------------------
    /// Installs the backend all calls go to (stopping whatever the old one played). Null
    /// installs a fresh headless backend, which is also how tests start from a clean record.
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    /// The current backend (the headless one unless another was installed).
    static AudioBackend& getBackend();
    /// The current backend when it is the headless one (tests and the simulator read its
    /// record), otherwise null.
    static HeadlessAudioBackend* getHeadless();
    /// Main thread: `id` ended by itself; runs its finish callback once.
    static void notifyFinished(int id);
    /// Any thread (a device callback): notifyFinished(id) at the start of the next tick.
    static void postFinished(int id);
};

} // namespace engine
