/*
 * Plays sounds through SDL_mixer: the named background tracks go to its single music stream, while
 * other files are loaded once as chunks and played on one of 32 channels. Records in sounds_ hold
 * a sound's channel (-1 for music), volume and pause flags; channelIds and musicId say which sound
 * holds each output and are shared with the mixer's callbacks. When a sound ends by itself, a
 * callback clears its id and posts it to AudioEngine, and update() later drops the record.
 * shutdown() closes the device, and a later preload() or play() opens it again.
 */
#include "engine/backends/sdl/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/Mp3Info.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kChannels = 32;
// Which sound id each channel plays; read on the mixer's thread when a channel ends.
std::mutex channelMutex;
// -1 marks a free channel. The mixer's hooks carry no user pointer, so the ids live at file level
// instead of in the backend.
int channelIds[kChannels];
// Which sound id the music stream plays. Our own halts clear the ids first, so the mixer's
// end-of-sound callbacks only ever report sounds that ended by themselves.
std::atomic<int> musicId{-1};

void channelFinished(int channel) {
    int id = -1;
    {
        std::lock_guard<std::mutex> lock(channelMutex);
        if (channel < 0 || channel >= kChannels) return;
        id = channelIds[channel];
        channelIds[channel] = -1;
    }
    // Posted after the lock is let go, so channelMutex is not held while AudioEngine runs.
    if (id > 0) AudioEngine::postFinished(id);
}

void musicFinished() {
    // Takes and clears the id in one step: if stop() races with the track's end, one of them gets
    // the id and the other finds -1.
    int id = musicId.exchange(-1);
    if (id > 0) AudioEngine::postFinished(id);
}

int mixVolume(float v) {
    // Adding 0.5 rounds to the nearest step: with MIX_MAX_VOLUME at 128, 0.7 gives 89.6 + 0.5, cut
    // to 90.
    return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

} // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open() {
    auto backend = std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend());
    std::string why;
    if (!backend->openDevice(why)) {
        log("audio: no sound device (%s); playing silently", why.c_str());
        return nullptr;
    }
    return backend;
}

bool SdlAudioBackend::openDevice(std::string& why) {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
        logAt(LogLevel::Warning, "audio: no MP3 decoder (%s); sounds will not load", Mix_GetError());
    // 1024 frames at 44100 Hz make the mixer work in pieces of about 23 ms.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        why = Mix_GetError();
        // What was started is undone in reverse, so a later reopen() begins from nothing.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kChannels);
    {
        std::lock_guard<std::mutex> lock(channelMutex);
        // The array starts out zeroed, and play() takes only -1 as free.
        for (int& id : channelIds)
            id = -1;
    }
    musicId = -1;
    Mix_ChannelFinished(channelFinished);
    Mix_HookMusicFinished(musicFinished);
    open_ = true;
    return true;
}

bool SdlAudioBackend::reopen() {
    if (open_) return true;
    std::string why;
    if (openDevice(why)) return true;
    // preload() and play() come through here on every call, so only the first failure is logged.
    if (!reopenFailed_) logAt(LogLevel::Warning, "audio: the sound device does not reopen (%s)", why.c_str());
    reopenFailed_ = true;
    return false;
}

SdlAudioBackend::~SdlAudioBackend() {
    shutdown();
}

bool SdlAudioBackend::isMusic(const std::string& file) {
    // Background tracks stream; everything else is a short effect held in memory.
    for (const char* name : {"intro.mp3", "panic.mp3", "detonator.mp3", "general1.mp3", "general2.mp3",
                             "general3.mp3", "general4.mp3"})
        if (file == name) return true;
    return false;
}

void* SdlAudioBackend::chunkFor(const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) logAt(LogLevel::Warning, "audio: cannot load %s: %s", path.c_str(), Mix_GetError());
    // A failed load is kept as null, so the same path is neither tried nor logged again until
    // shutdown() clears the cache.
    chunks_[path] = chunk;
    return chunk;
}

bool SdlAudioBackend::preload(const std::string& file, const std::string& path) {
    if (!reopen()) return false;
    // A track is not opened here; a missing one shows only when play() loads it.
    if (isMusic(file)) return true;
    return chunkFor(path) != nullptr;
}

bool SdlAudioBackend::play(int id, const std::string& file, const std::string& path, bool loop,
                           float volume) {
    if (!reopen()) return false;
    if (isMusic(file)) {
        // One music stream: the track it played is replaced, not finished.
        musicId = -1;
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(static_cast<Mix_Music*>(music_));
        music_ = Mix_LoadMUS(path.c_str());
        if (!music_) {
            logAt(LogLevel::Warning, "audio: cannot load %s: %s", path.c_str(), Mix_GetError());
            return false;
        }
        // Older tracks' records also have channel -1; if they stayed, pausing or setting the
        // volume of an old id would act on the new track.
        for (auto it = sounds_.begin(); it != sounds_.end();)
            it = it->second.channel == -1 ? sounds_.erase(it) : std::next(it);
        // Set before playback starts, so musicFinished() finds the id however short the track is.
        musicId = id;
        Mix_VolumeMusic(mixVolume(volume));
        if (Mix_PlayMusic(static_cast<Mix_Music*>(music_), loop ? -1 : 1) != 0) {
            musicId = -1;
            return false;
        }
        sounds_[id] = Sound{-1, volume, false, false};
        return true;
    }
    auto* chunk = static_cast<Mix_Chunk*>(chunkFor(path));
    if (!chunk) return false;
    // The channel is claimed before it starts, so even a sound that ends at once is reported.
    int channel = -1;
    {
        std::lock_guard<std::mutex> lock(channelMutex);
        // Takes the lowest free channel: with 0 and 1 held and 2 at -1, the search stops at 2.
        for (int c = 0; c < kChannels && channel < 0; ++c)
            if (channelIds[c] == -1) channel = c;
        if (channel >= 0) channelIds[channel] = id;
    }
    if (channel < 0) {
        logAt(LogLevel::Debug, "audio: every channel is busy; %s not played", file.c_str());
        return false;
    }
    Mix_Volume(channel, mixVolume(volume));
    // The last argument counts repeats after the first play: 0 plays once, -1 loops without end.
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) != channel) {
        std::lock_guard<std::mutex> lock(channelMutex);
        if (channelIds[channel] == id) channelIds[channel] = -1;
        return false;
    }
    sounds_[id] = Sound{channel, volume, false, false};
    return true;
}

void SdlAudioBackend::stop(int id) {
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return;
    if (it->second.channel == -1) {
        int expected = id;
        // Halts only while the stream still belongs to this id; once the track has ended or been
        // replaced, just the record goes.
        if (musicId.compare_exchange_strong(expected, -1)) Mix_HaltMusic();
    } else {
        int channel = it->second.channel;
        bool ours;
        {
            std::lock_guard<std::mutex> lock(channelMutex);
            ours = channelIds[channel] == id;
            if (ours) channelIds[channel] = -1;
        }
        // The lock must be free here: Mix_HaltChannel calls channelFinished() before it returns,
        // and that takes channelMutex itself.
        if (ours) Mix_HaltChannel(channel);
    }
    sounds_.erase(it);
}

void SdlAudioBackend::stopAll() {
    // The ids are copied first because stop() erases from sounds_, which would break a loop
    // running over it.
    std::vector<int> ids;
    for (auto& [id, s] : sounds_)
        ids.push_back(id);
    for (int id : ids)
        stop(id);
}

void SdlAudioBackend::pause(int id) {
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return;
    it->second.pausedByGame = true;
    if (it->second.channel == -1)
        Mix_PauseMusic();
    else
        Mix_Pause(it->second.channel);
}

void SdlAudioBackend::resume(int id) {
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return;
    it->second.pausedByGame = false;
    // The game's own pause is lifted, but the sound stays silent until resumeAll().
    if (it->second.pausedByAll) return;
    if (it->second.channel == -1)
        Mix_ResumeMusic();
    else
        Mix_Resume(it->second.channel);
}

void SdlAudioBackend::pauseAll() {
    for (auto& [id, s] : sounds_) {
        // A sound the game paused itself gets no mark, so resumeAll() will not wake it.
        if (s.pausedByGame || s.pausedByAll) continue;
        s.pausedByAll = true;
        if (s.channel == -1)
            Mix_PauseMusic();
        else
            Mix_Pause(s.channel);
    }
}

void SdlAudioBackend::resumeAll() {
    for (auto& [id, s] : sounds_) {
        if (!s.pausedByAll) continue;
        s.pausedByAll = false;
        // pause() may have come after pauseAll(); such a sound waits for its own resume().
        if (s.pausedByGame) continue;
        if (s.channel == -1)
            Mix_ResumeMusic();
        else
            Mix_Resume(s.channel);
    }
}

void SdlAudioBackend::setVolume(int id, float volume) {
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return;
    // Kept as given, while mixVolume() clamps: after setting 1.5, getVolume() says 1.5 and the
    // mixer gets 128.
    it->second.volume = volume;
    if (it->second.channel == -1)
        Mix_VolumeMusic(mixVolume(volume));
    else
        Mix_Volume(it->second.channel, mixVolume(volume));
}

float SdlAudioBackend::getVolume(int id) const {
    auto it = sounds_.find(id);
    return it == sounds_.end() ? 0.0f : it->second.volume;
}

// Only the music stream has a position the mixer can report and move.
double SdlAudioBackend::getPosition(int id) const {
    auto it = sounds_.find(id);
    if (it == sounds_.end() || it->second.channel != -1 || !music_) return -1.0;
    return Mix_GetMusicPosition(static_cast<Mix_Music*>(music_));
}

bool SdlAudioBackend::setPosition(int id, double seconds) {
    auto it = sounds_.find(id);
    if (it == sounds_.end() || it->second.channel != -1 || !music_) return false;
    return Mix_SetMusicPosition(seconds) == 0;
}

AudioState SdlAudioBackend::getState(int id) const {
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return AudioState::Stopped;
    return it->second.pausedByGame || it->second.pausedByAll ? AudioState::Paused : AudioState::Playing;
}

double SdlAudioBackend::getDuration(const std::string&, const std::string& path) {
    // Works from the file alone, so no open device is needed; -1 means no MP3 info could be read.
    auto info = readMp3InfoFromFile(path);
    return info ? info->seconds : -1.0;
}

void SdlAudioBackend::update(std::vector<int>&) {
    // Endings arrive through postFinished; forget sounds whose channel is free again.
    std::lock_guard<std::mutex> lock(channelMutex);
    for (auto it = sounds_.begin(); it != sounds_.end();) {
        // A channel taken over counts as ended for its former sound: if id 7 ended on channel 3
        // and id 9 has claimed it, channelIds[3] is 9, so the record of 7 goes and that of 9
        // stays.
        bool ended =
            it->second.channel == -1 ? musicId != it->first : channelIds[it->second.channel] != it->first;
        it = ended ? sounds_.erase(it) : std::next(it);
    }
}

void SdlAudioBackend::shutdown() {
    if (!open_) return;
    {
        std::lock_guard<std::mutex> lock(channelMutex);
        for (int& id : channelIds)
            id = -1;
    }
    musicId = -1;
    // Everything is halted before the frees below, since playing channels read their samples
    // straight from the chunks. The lock is already released, as the halt runs channelFinished().
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(static_cast<Mix_Music*>(music_));
    music_ = nullptr;
    for (auto& [path, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk));
    chunks_.clear();
    sounds_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

} // namespace engine
