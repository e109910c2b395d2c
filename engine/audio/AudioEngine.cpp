#include "engine/audio/AudioEngine.h"

#include <map>
#include <vector>

#include "engine/audio/HeadlessAudio.h"
#include "engine/audio/IdTable.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"

namespace engine {
namespace {

struct LiveSound {
    std::string file;
    AudioFinishCallback callback;
};

struct Registry {
    std::unique_ptr<AudioBackend> backend;
    IdTable<LiveSound> live;
    // Paths of the names played so far, for the FileUtils search folders they were found
    // under: a sound played again is not searched for (nor its path built) again.
    std::map<std::string, std::string, std::less<>> paths;
    unsigned pathsGeneration = 0;
    std::vector<int> finished; // reused by every frame's pass
    int nextId = 1;

    Registry() {
        // Finish notifications go out at the end of each tick, on the main thread. Hooks
        // survive Director::reset(), so one registration lasts the process.
        Director::get().addFrameHook([](float) { deliverFrame(); });
        finished.reserve(16);
    }

    AudioBackend& current() {
        if (!backend) backend = std::make_unique<HeadlessAudioBackend>();
        return *backend;
    }

    static void deliverFrame();
};

Registry& state() {
    // Never destroyed: the application object may shut the audio down from its own destructor
    // during exit, after function statics made later than it are gone.
    static Registry* instance = new Registry();
    return *instance;
}

void Registry::deliverFrame() {
    std::vector<int> finished;
    finished.swap(state().finished);
    finished.clear();
    state().current().update(finished);
    // The backend is done with its pass: callbacks may now start, stop or even replace it.
    for (int id : finished)
        AudioEngine::notifyFinished(id);
    finished.clear();
    state().finished.swap(finished);
}

float clampVolume(float volume) {
    if (!(volume >= 0.0f)) return 0.0f; // also NaN
    return volume > 1.0f ? 1.0f : volume;
}

// The resolved path, or empty after reporting the name as missing (a missing name is looked
// up again next time: it may have been installed meanwhile).
const std::string& resolve(const std::string& file) {
    static const std::string kNone;
    Registry& s = state();
    FileUtils& files = FileUtils::get();
    if (s.pathsGeneration != files.getGeneration()) {
        s.paths.clear();
        s.pathsGeneration = files.getGeneration();
    }
    auto cached = s.paths.find(file);
    if (cached != s.paths.end()) return cached->second;
    std::string path = file.empty() ? std::string() : files.fullPathForFilename(file);
    if (path.empty()) {
        reportMissingAsset("sound", file);
        return kNone;
    }
    return s.paths.emplace(file, std::move(path)).first->second;
}

} // namespace

bool AudioEngine::preload(const std::string& file) {
    Registry& s = state();
    const std::string& path = resolve(file);
    return !path.empty() && s.current().preload(file, path);
}

bool AudioEngine::prepare(const std::string& file) {
    Registry& s = state();
    const std::string& path = resolve(file);
    return !path.empty() && s.current().prepare(file, path);
}

int AudioEngine::play2d(const std::string& file, bool loop, float volume) {
    Registry& s = state();
    const std::string& path = resolve(file);
    if (path.empty()) return kInvalidId;
    const int id = s.nextId++;
    if (!s.current().play(id, file, path, loop, clampVolume(volume))) return kInvalidId;
    s.live[id] = LiveSound{file, {}};
    return id;
}

void AudioEngine::stop(int id) {
    if (id < 0) return;
    Registry& s = state();
    s.live.erase(id);
    s.current().stop(id);
}

void AudioEngine::stopAll() {
    Registry& s = state();
    s.live.clear();
    s.current().stopAll();
}

void AudioEngine::pause(int id) {
    if (id >= 0) state().current().pause(id);
}

void AudioEngine::resume(int id) {
    if (id >= 0) state().current().resume(id);
}

void AudioEngine::pauseAll() {
    state().current().pauseAll();
}

void AudioEngine::resumeAll() {
    state().current().resumeAll();
}

void AudioEngine::setVolume(int id, float volume) {
    if (id >= 0) state().current().setVolume(id, clampVolume(volume));
}

float AudioEngine::getVolume(int id) {
    return id < 0 ? 0.0f : state().current().getVolume(id);
}

double AudioEngine::getCurrentTime(int id) {
    return id < 0 ? -1.0 : state().current().getPosition(id);
}

bool AudioEngine::setCurrentTime(int id, double seconds) {
    return id >= 0 && seconds >= 0.0 && state().current().setPosition(id, seconds);
}

AudioState AudioEngine::getState(int id) {
    return id < 0 ? AudioState::Stopped : state().current().getState(id);
}

void AudioEngine::setFinishCallback(int id, AudioFinishCallback callback) {
    auto& live = state().live;
    auto it = live.find(id);
    if (it != live.end()) it->second.callback = std::move(callback);
}

double AudioEngine::getDuration(const std::string& file) {
    Registry& s = state();
    const std::string& path = resolve(file);
    return path.empty() ? -1.0 : s.current().getDuration(file, path);
}

void AudioEngine::end() {
    Registry& s = state();
    s.live.clear();
    s.current().shutdown();
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    Registry& s = state();
    s.live.clear();
    if (s.backend) s.backend->shutdown();
    s.backend = backend ? std::move(backend) : std::make_unique<HeadlessAudioBackend>();
}

AudioBackend& AudioEngine::getBackend() {
    return state().current();
}

HeadlessAudioBackend* AudioEngine::getHeadless() {
    return dynamic_cast<HeadlessAudioBackend*>(&state().current());
}

void AudioEngine::notifyFinished(int id) {
    auto& live = state().live;
    auto it = live.find(id);
    if (it == live.end()) return; // stopped meanwhile, or already told
    LiveSound sound = std::move(it->second);
    live.erase(it);
    if (sound.callback) sound.callback(id, sound.file);
}

void AudioEngine::postFinished(int id) {
    Director::get().getTaskQueue().post([id] { AudioEngine::notifyFinished(id); });
}

} // namespace engine
