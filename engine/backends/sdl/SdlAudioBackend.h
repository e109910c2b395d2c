#pragma once
// Sound through SDL2_mixer: effects on mixing channels, the one looping or finishing music
// track on the music stream. Endings are learnt on the mixer's thread and handed to the main
// thread through AudioEngine::postFinished.

#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine {

class SdlAudioBackend : public AudioBackend {
public:
    /// Opens the device. Null (with one log line) when there is none, as under CI: the game
    /// then keeps the silent headless backend.
    static std::unique_ptr<SdlAudioBackend> open();
    ~SdlAudioBackend() override;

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
    double getPosition(int id) const override;
    bool setPosition(int id, double seconds) override;
    AudioState getState(int id) const override;
    double getDuration(const std::string& file, const std::string& path) override;
    void update(std::vector<int>& finished) override;
    void shutdown() override;

private:
    SdlAudioBackend() = default;
    struct Sound {
        int channel = -1; // -1: the music stream
        float volume = 1.0f;
        bool pausedByGame = false;
        bool pausedByAll = false;
    };
    bool openDevice(std::string& why);
    /// After shutdown() the next preload or play opens the device again.
    bool reopen();
    void* chunkFor(const std::string& path);
    static bool isMusic(const std::string& file);

    std::map<std::string, void*> chunks_; // Mix_Chunk*
    void* music_ = nullptr;               // Mix_Music*
    std::map<int, Sound> sounds_;
    bool open_ = false;
    bool reopenFailed_ = false;
};

} // namespace engine
