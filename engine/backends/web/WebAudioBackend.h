#pragma once
// Sound in the browser through Web Audio: each file is decoded by the browser into a buffer
// (the same generated MP3s as the desktop) and played through its own gain node. Browsers let
// a page make sound only after the player has touched it: sounds started before the first
// touch, the intro music among them, wait and start with it. Files the game did not preload
// (the music tracks) are decoded when played and let go when they end, so only the tracks
// that sound are held decoded. A file the page fetches after the first frame (its
// numbrelIsPending) is decoded when it arrives: its sounds wait for it and start then.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class WebAudioBackend : public AudioBackend {
public:
    /// Null (with a log line) when the browser has no Web Audio: the game keeps the silent backend.
    static std::unique_ptr<WebAudioBackend> open();

    bool preload(const std::string& file, const std::string& path) override;
    bool play(int id, const std::string& file, const std::string& path, bool loop, float volume) override;
    void stop(int id) override;
    void stopAll() override;
    void pause(int id) override;
    void resume(int id) override;
    void pauseAll() override;
    void resumeAll() override;
    void setVolume(int id, float volume) override;
    float getVolume(int id) const override;
    AudioState getState(int id) const override;
    double getDuration(const std::string& file, const std::string& path) override;
    void update(std::vector<int>& finished) override;
    void shutdown() override;

    /// The page's audio state: "running", "suspended" (waiting for the first touch) or "closed".
    static std::string contextState();
    struct Sounding {
        int id;
        std::string file;
        float volume;
        AudioState state;
        bool waiting; ///< its file is not there (or not decoded) yet
    };
    /// The sounds started and not yet ended, for the test hook.
    std::vector<Sounding> sounding() const;
    /// Every file started so far, in order (the last kStartedKept), for the test hook.
    const std::vector<std::string>& started() const { return started_; }
    static constexpr size_t kStartedKept = 64;

private:
    WebAudioBackend() = default;
    struct Sound {
        std::string file;
        float volume = 1.0f;
        bool pausedByGame = false;
        bool pausedByAll = false;
    };
    void apply(int id, const Sound& sound);

    std::map<int, Sound> sounds_;
    std::map<std::string, double> durations_;
    std::vector<std::string> started_;
};

} // namespace engine
