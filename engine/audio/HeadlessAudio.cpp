/*
 * Simulates sound playback by arithmetic on the Director's clock. Starting a sound reads the
 * file's length and stores a voice; pausing, resuming, seeking and the per-frame update first
 * bring that voice's position up to the current time, then act on it. The update removes
 * non-looping voices that have reached their length and hands their ids back to the caller.
 * Lengths sit in a process-wide cache behind a mutex, while the voices and the call record belong
 * to each backend object.
 */
#include "engine/audio/HeadlessAudio.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "engine/audio/Mp3Info.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
// Float frame steps add up to a hair under an exact length; do not make a sound wait a frame.
constexpr double kEndTolerance = 1e-9;

// Lengths read from the files, for the whole process: every game a test or the simulator starts
// makes a fresh backend, and reading a music file for its length is the costly part of playing
// it. An entry counts only while the file keeps the size and modification time it was read at.
struct KnownLength {
    off_t size;
    long long modifiedNs;
    // Empty when the read failed; that result is cached too, so an unreadable file is not parsed
    // again until its size or time changes.
    std::optional<double> seconds;
};
std::mutex knownLengthsMutex;
// Hold knownLengthsMutex while using the map. It is never freed, so it stays usable by code that
// runs during exit.
std::map<std::string, KnownLength, std::less<>>& knownLengths() {
    static auto* lengths = new std::map<std::string, KnownLength, std::less<>>();
    return *lengths;
}

// Leaves both outputs untouched when it returns false.
bool stamp(const std::string& path, off_t& size, long long& modifiedNs) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    size = st.st_size;
    modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

// The stamp is taken before the file is read: if the file changes during the read, the entry
// carries the old stamp and fails to match next time. The lock is not held while parsing, so two
// threads may read the same file and the later store wins. A file that cannot be stamped is still
// tried, but not cached.
std::optional<double> readLength(const std::string& path) {
    off_t size = 0;
    long long modifiedNs = 0;
    const bool stamped = stamp(path, size, modifiedNs);
    if (stamped) {
        std::lock_guard<std::mutex> lock(knownLengthsMutex);
        auto known = knownLengths().find(path);
        if (known != knownLengths().end() && known->second.size == size &&
            known->second.modifiedNs == modifiedNs)
            return known->second.seconds;
    }
    std::optional<double> seconds;
    if (auto info = readMp3InfoFromFile(path)) seconds = info->seconds;
    if (stamped) {
        std::lock_guard<std::mutex> lock(knownLengthsMutex);
        knownLengths()[path] = KnownLength{size, modifiedNs, seconds};
    }
    return seconds;
}
} // namespace

double HeadlessAudioBackend::now() {
    return Director::get().getTotalTime();
}

// Adds the time since the last call, unless paused. With position 2.0 and since 10.0, a call at
// 10.5 gives position 2.5 and since 10.5. Moving `since` even while paused is what drops the
// paused span.
void HeadlessAudioBackend::catchUp(Voice& voice, double time) const {
    // Time only runs backwards after Director::reset(); the sound then simply waits.
    if (!voice.isPaused() && time > voice.since) voice.position += time - voice.since;
    voice.since = time;
}

void HeadlessAudioBackend::add(Call call, int id, const std::string& file, bool loop, float volume) {
    if (!recording_) return;
    Record r;
    r.call = call;
    r.id = id;
    r.file = file;
    r.loop = loop;
    r.volume = volume;
    r.time = now();
    record_.push_back(std::move(r));
}

std::optional<double> HeadlessAudioBackend::lengthOf(const std::string& file, const std::string& path) {
    const std::optional<double> length = readLength(path);
    // insert reports true only for a new path, so each backend warns once per path however often
    // it is asked.
    if (!length && reportedUnreadable_.insert(path).second)
        logAt(LogLevel::Warning, "audio: cannot read the MP3 frames of %s (%s)", file.c_str(), path.c_str());
    return length;
}

bool HeadlessAudioBackend::preload(const std::string& file, const std::string& path) {
    add(Call::Preload, -1, file);
    return lengthOf(file, path).has_value();
}

bool HeadlessAudioBackend::prepare(const std::string& file, const std::string& path) {
    return lengthOf(file, path).has_value();
}

bool HeadlessAudioBackend::play(int id, const std::string& file, const std::string& path, bool loop,
                                float volume) {
    auto length = lengthOf(file, path);
    add(Call::Play, length ? id : -1, file, loop, volume);
    if (!length) return false;
    Voice voice;
    voice.file = file;
    voice.length = *length;
    // Without this, the first catchUp would count from 0: a sound started at 30 s would at once
    // seem 30 s further on.
    voice.since = now();
    voice.volume = volume;
    voice.loop = loop;
    voices_[id] = std::move(voice);
    return true;
}

void HeadlessAudioBackend::stop(int id) {
    add(Call::Stop, id);
    voices_.erase(id);
}

void HeadlessAudioBackend::stopAll() {
    add(Call::StopAll, -1);
    voices_.clear();
}

void HeadlessAudioBackend::pause(int id) {
    add(Call::Pause, id);
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    // Must come before the flag changes, or the time played since the last update would be lost.
    catchUp(it->second, now());
    it->second.pausedByGame = true;
}

void HeadlessAudioBackend::resume(int id) {
    add(Call::Resume, id);
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    // Runs while the voice still counts as paused, so the waiting time is not added to its
    // position.
    catchUp(it->second, now());
    // The voice stays paused if pauseAll also holds it.
    it->second.pausedByGame = false;
}

// Marks only the voices that exist now; one started afterwards plays.
void HeadlessAudioBackend::pauseAll() {
    add(Call::PauseAll, -1);
    const double t = now();
    for (auto& [id, voice] : voices_) {
        catchUp(voice, t);
        voice.pausedByAll = true;
    }
}

void HeadlessAudioBackend::resumeAll() {
    add(Call::ResumeAll, -1);
    const double t = now();
    for (auto& [id, voice] : voices_) {
        catchUp(voice, t);
        voice.pausedByAll = false;
    }
}

void HeadlessAudioBackend::setVolume(int id, float volume) {
    add(Call::SetVolume, id, {}, false, volume);
    auto it = voices_.find(id);
    if (it != voices_.end()) it->second.volume = volume;
}

float HeadlessAudioBackend::getVolume(int id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? 0.0f : it->second.volume;
}

bool HeadlessAudioBackend::setPosition(int id, double seconds) {
    auto it = voices_.find(id);
    // The negated test also refuses NaN.
    if (it == voices_.end() || !(seconds >= 0.0)) return false;
    Voice& voice = it->second;
    // Moves `since` to now; otherwise the next catchUp would add time from before the seek to the
    // new position.
    catchUp(voice, now());
    voice.position = std::min(seconds, voice.length);
    return true;
}

AudioState HeadlessAudioBackend::getState(int id) const {
    auto it = voices_.find(id);
    if (it == voices_.end()) return AudioState::Stopped;
    return it->second.isPaused() ? AudioState::Paused : AudioState::Playing;
}

double HeadlessAudioBackend::getDuration(const std::string& file, const std::string& path) {
    return lengthOf(file, path).value_or(-1.0);
}

// Appends to `finished` and runs no callbacks itself, so nothing changes the table during the loop
// except the erase, which returns the next iterator.
void HeadlessAudioBackend::update(std::vector<int>& finished) {
    const double t = now();
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& voice = it->second;
        catchUp(voice, t);
        // With length 2.0, a position short by 1e-10 already ends the sound. A looping voice's
        // position simply keeps growing past its length.
        if (!voice.loop && voice.position >= voice.length - kEndTolerance) {
            finished.push_back(it->first);
            // Recorded before the erase, because `voice` refers into the table.
            add(Call::Finish, it->first, voice.file);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

// Drops the voices without reporting them as finished; the record is kept.
void HeadlessAudioBackend::shutdown() {
    add(Call::End, -1);
    voices_.clear();
}

std::vector<HeadlessAudioBackend::Record> HeadlessAudioBackend::getStartedSounds() const {
    std::vector<Record> started;
    for (const auto& r : record_)
        if (r.call == Call::Play && r.id >= 0) started.push_back(r);
    return started;
}

double HeadlessAudioBackend::getPosition(int id) const {
    auto it = voices_.find(id);
    if (it == voices_.end()) return -1.0;
    // Works on a copy, so asking between updates gives the current position without changing the
    // stored voice.
    Voice voice = it->second;
    catchUp(voice, now());
    // A 4 s loop whose position has grown to 9.5 reports 1.5.
    if (voice.loop) return std::fmod(voice.position, voice.length);
    return std::min(voice.position, voice.length);
}

std::vector<int> HeadlessAudioBackend::getActiveIds() const {
    std::vector<int> ids;
    for (const auto& entry : voices_)
        ids.push_back(entry.first);
    return ids;
}

std::string HeadlessAudioBackend::getFile(int id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? std::string() : it->second.file;
}

// With no default case, compilers that check enum switches can point out a Call value added
// without a name here.
const char* HeadlessAudioBackend::callName(Call call) {
    switch (call) {
    case Call::Preload:
        return "preload";
    case Call::Play:
        return "play";
    case Call::Stop:
        return "stop";
    case Call::StopAll:
        return "stopAll";
    case Call::Pause:
        return "pause";
    case Call::Resume:
        return "resume";
    case Call::PauseAll:
        return "pauseAll";
    case Call::ResumeAll:
        return "resumeAll";
    case Call::SetVolume:
        return "setVolume";
    case Call::Finish:
        return "finish";
    case Call::End:
        return "end";
    }
    return "unknown";
}

} // namespace engine
