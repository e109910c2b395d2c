/*
 * Plays the game's sounds through the browser's Web Audio, with the work split between embedded
 * JavaScript and a thin C++ class. The page side holds decoded buffers by path and playing sounds
 * by id; sounds_ mirrors those ids with the file name, volume and pause reasons, so queries about
 * them mostly need no call into the page. A sound goes from play to load, waits if its buffer is
 * not ready, then begins. Its natural end is queued on the page, and the id stays in sounds_ until
 * update collects it. open must have succeeded before sounds are played, since the page functions
 * use the object it creates.
 */
#include "engine/backends/web/WebAudioBackend.h"

#include <emscripten.h>

#include <algorithm>

#include "engine/audio/Mp3Info.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// The page side: one gain node per sound, buffers decoded by the browser, endings queued until
// the frame loop collects them. Stops made by the game never report an ending.
// clang-format off
EM_JS(int, numbrel_audio_open, (), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var audio = {ctx : new Context(), buffers : {}, sounds : {}, ended : []};
    Module.numbrelAudio = audio;

    // A page may only make sound once the player has touched it.
    var gestures = [ "touchstart", "touchend", "pointerdown", "mousedown", "keydown" ];
    var unlock = function() {
        if (audio.ctx.state === "suspended") audio.ctx.resume();
    };
    gestures.forEach(function(name) { document.addEventListener(name, unlock, true); });
    audio.ctx.onstatechange = function() {
        // The listeners go only once the context really runs, not at the first gesture: if the
        // browser refuses one resume, the next touch or key tries again.
        if (audio.ctx.state !== "running") return;
        gestures.forEach(function(name) { document.removeEventListener(name, unlock, true); });
    };

    // A file the page fetches after the first frame (the music) is decoded when it arrives; its
    // sounds wait for it and start then.
    var later = function(path) { return Module.numbrelIsPending && Module.numbrelIsPending(path); };
    audio.load = function(path, keep) {
        var entry = audio.buffers[path];
        if (entry) {
            if (keep) entry.keep = true;
            return entry;
        }
        // Registered before decoding starts, so a second play of the same path shares this entry
        // instead of decoding again. A file that cannot be read sets failed before load returns;
        // otherwise the buffer comes later and callers must check for it.
        entry = {buffer : null, failed : false, keep : keep, waiting : [], later : later(path)};
        audio.buffers[path] = entry;
        if (!entry.later) audio.decode(path, entry);
        return entry;
    };
    if (Module.numbrelArrived) Module.numbrelArrived.push(function(path) {
        var entry = audio.buffers[path];
        // Only a file already asked for is decoded on arrival; any other waits for its first
        // preload or play. Clearing later keeps a repeated arrival from decoding it twice.
        if (!entry || !entry.later) return;
        entry.later = false;
        audio.decode(path, entry);
    });
    audio.decode = function(path, entry) {
        var wake = function(begin) {
            // The list is emptied first because drop keeps an entry whose waiting list is not
            // empty. Ids of sounds stopped in the meantime are still listed, but are no longer
            // found in sounds and are skipped.
            var waiting = entry.waiting;
            entry.waiting = [];
            waiting.forEach(function(id) {
                var sound = audio.sounds[id];
                if (sound) begin(sound);
            });
        };
        var bytes;
        try {
            bytes = FS.readFile(path);
        } catch (e) {
            // Sounds that waited for it end silently after their length.
            entry.failed = true;
            wake(audio.silent);
            return;
        }
        var decoded = function(buffer) {
            entry.buffer = buffer;
            wake(audio.begin);
        };
        var failed = function(error) {
            entry.failed = true;
            console.warn("numbrel: the browser cannot decode " + path + ": " + error);
            wake(audio.silent);
        };
        // decodeAudioData takes the bytes over: hand it a copy. Older Safari only calls back.
        var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
        var promise = audio.ctx.decodeAudioData(copy, decoded, failed);
        // The failed callback has already dealt with the error; the empty catch only stops the
        // browser from reporting an unhandled rejection as well.
        if (promise && promise.catch) promise.catch(function(){});
    };
    audio.begin = function(sound) {
        // Called when a buffer arrives, on play and on resume, so it must cope with either half
        // missing. A sound paused while waiting starts on resume; one resumed before its buffer is
        // there starts when it arrives.
        if (sound.paused || !sound.entry.buffer) return;
        var buffer = sound.entry.buffer;
        var source = audio.ctx.createBufferSource();
        source.buffer = buffer;
        source.loop = sound.loop;
        source.connect(sound.gain);
        // A loop's offset counts on over its rounds and is wrapped here: 65 seconds into a 30
        // second track resumes at 5.
        var offset = sound.loop ? sound.offset % buffer.duration : Math.min(sound.offset, buffer.duration);
        source.onended = function() {
            // Stopping a source also fires onended. halt clears sound.source first, so a pause or
            // stop is not taken for a natural end, even if a new source is playing by then.
            if (sound.source !== source) return;
            sound.source = null;
            audio.finish(sound);
        };
        sound.source = source;
        // Set back by the offset so that currentTime minus startedAt is the position: resumed at 3
        // with the clock at 10 gives 7, and a pause at 12 then yields 5.
        sound.startedAt = audio.ctx.currentTime - offset;
        source.start(0, offset);
    };
    // A file the browser cannot decode still ends, silently, after its length.
    audio.silent = function(sound) {
        // A loop has no natural end, so an undecodable one stays registered until the game stops
        // it.
        if (sound.loop) return;
        // An unknown length comes in as -1 and is raised to 0, so such a sound ends almost at
        // once.
        sound.timer = setTimeout(function() { audio.finish(sound); }, Math.max(0, sound.seconds) * 1000);
    };
    audio.finish = function(sound) {
        // The object is compared, not just the id, so a late call cannot end another sound that
        // has taken the id.
        if (audio.sounds[sound.id] !== sound || sound.loop) return;
        audio.drop(sound);
        audio.ended.push(sound.id);
    };
    audio.halt = function(sound) {
        if (sound.source) {
            var source = sound.source;
            sound.source = null;
            try {
                source.stop();
            } catch (e) {
            }
            source.disconnect();
        }
        if (sound.timer) clearTimeout(sound.timer);
        sound.timer = 0;
    };
    // Forgets a sound; a buffer the game did not preload goes with its last sound.
    audio.drop = function(sound) {
        audio.halt(sound);
        sound.gain.disconnect();
        delete audio.sounds[sound.id];
        var entry = sound.entry;
        // A non-empty waiting list means the decode is still to come and needs this entry.
        // Otherwise the buffer goes unless another sound shares it; a failed file is forgotten
        // too, so its next play tries again.
        if (entry.keep || entry.waiting.length) return;
        for (var id in audio.sounds)
            if (audio.sounds[id].entry === entry) return;
        delete audio.buffers[sound.path];
    };
    return 1;
});
// clang-format on

// clang-format off
EM_JS(int, numbrel_audio_preload, (const char* pathText), {
    var path = UTF8ToString(pathText);
    if (!FS.analyzePath(path).exists) return 0;
    Module.numbrelAudio.load(path, true);
    return 1;
});
// clang-format on

// clang-format off
EM_JS(int, numbrel_audio_play, (int id, const char* pathText, int loop, float volume, double seconds), {
    var audio = Module.numbrelAudio;
    var path = UTF8ToString(pathText);
    if (!FS.analyzePath(path).exists) return 0;
    var entry = audio.load(path, false);
    var gain = audio.ctx.createGain();
    gain.gain.value = volume;
    gain.connect(audio.ctx.destination);
    var sound = {
        id : id,
        path : path,
        entry : entry,
        loop : !!loop,
        gain : gain,
        source : null,
        startedAt : 0,
        offset : 0,
        paused : false,
        seconds : seconds,
        timer : 0
    };
    audio.sounds[id] = sound;
    if (entry.buffer)
        audio.begin(sound);
    else if (entry.failed)
        audio.silent(sound);
    else
        entry.waiting.push(id);
    return 1;
});
// clang-format on

// clang-format off
EM_JS(int, numbrel_audio_waiting, (int id), {
    var sound = Module.numbrelAudio.sounds[id];
    return sound && !sound.entry.buffer && !sound.entry.failed ? 1 : 0;
});
// clang-format on

// clang-format off
EM_JS(int, numbrel_audio_later, (const char* pathText), {
    return Module.numbrelIsPending && Module.numbrelIsPending(UTF8ToString(pathText)) ? 1 : 0;
});
// clang-format on

// clang-format off
EM_JS(void, numbrel_audio_stop, (int id), {
    var audio = Module.numbrelAudio;
    var sound = audio.sounds[id];
    if (sound) audio.drop(sound);
});
// clang-format on

// clang-format off
EM_JS(void, numbrel_audio_set_paused, (int id, int paused), {
    var audio = Module.numbrelAudio;
    var sound = audio.sounds[id];
    if (!sound || sound.paused === !!paused) return;
    if (paused) {
        if (sound.source) {
            // The context's clock stands still while it is suspended, so a sound paused before the
            // first touch keeps its offset at 0.
            sound.offset = audio.ctx.currentTime - sound.startedAt;
            audio.halt(sound);
        }
        sound.paused = true;
    } else {
        // Must come before begin, which refuses a paused sound.
        sound.paused = false;
        audio.begin(sound);
    }
});
// clang-format on

// clang-format off
EM_JS(void, numbrel_audio_set_volume, (int id, float volume), {
    var sound = Module.numbrelAudio.sounds[id];
    if (sound) sound.gain.gain.value = volume;
});
// clang-format on

// clang-format off
EM_JS(int, numbrel_audio_take_ended, (int* out, int capacity), {
    var ended = Module.numbrelAudio.ended;
    var count = 0;
    while (ended.length && count < capacity) {
        // HEAP32 is indexed in ints, so the byte address is divided by four.
        HEAP32[(out >> 2) + count] = ended.shift();
        ++count;
    }
    return count;
});
// clang-format on

// clang-format off
EM_JS(int, numbrel_audio_state, (char* out, int capacity), {
    var audio = Module.numbrelAudio;
    stringToUTF8(audio ? audio.ctx.state : "none", out, capacity);
    return 0;
});
// clang-format on

} // namespace

std::unique_ptr<WebAudioBackend> WebAudioBackend::open() {
    if (!numbrel_audio_open()) {
        log("audio: this browser has no Web Audio; playing silently");
        return nullptr;
    }
    log("audio: Web Audio (sound starts with the first touch)");
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<WebAudioBackend>(new WebAudioBackend());
}

bool WebAudioBackend::preload(const std::string&, const std::string& path) {
    return numbrel_audio_preload(path.c_str()) != 0;
}

bool WebAudioBackend::play(int id, const std::string& file, const std::string& path, bool loop,
                           float volume) {
    const float v = std::clamp(volume, 0.0f, 1.0f);
    // The page goes first: when the file does not exist nothing is recorded here, and the id stays
    // unknown. The duration is only used to time a sound that cannot be decoded.
    if (!numbrel_audio_play(id, path.c_str(), loop ? 1 : 0, v, getDuration(file, path))) return false;
    Sound sound;
    sound.file = file;
    sound.volume = v;
    sounds_[id] = sound;
    started_.push_back(file);
    if (started_.size() > kStartedKept) started_.erase(started_.begin());
    return true;
}

void WebAudioBackend::stop(int id) {
    // Erasing the id also cancels an ending already queued on the page, because update ignores ids
    // it no longer finds.
    if (sounds_.erase(id) == 0) return;
    numbrel_audio_stop(id);
}

void WebAudioBackend::stopAll() {
    for (const auto& [id, sound] : sounds_)
        numbrel_audio_stop(id);
    sounds_.clear();
}

void WebAudioBackend::apply(int id, const Sound& sound) {
    // The two pause reasons are kept apart and either one silences the sound: after pause,
    // pauseAll and resumeAll it is still paused until resume. The page ignores a state it already
    // has.
    numbrel_audio_set_paused(id, sound.pausedByGame || sound.pausedByAll ? 1 : 0);
}

void WebAudioBackend::pause(int id) {
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return;
    it->second.pausedByGame = true;
    apply(id, it->second);
}

void WebAudioBackend::resume(int id) {
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return;
    it->second.pausedByGame = false;
    apply(id, it->second);
}

void WebAudioBackend::pauseAll() {
    for (auto& [id, sound] : sounds_) {
        // Marks only the sounds held now; one played afterwards starts unpaused.
        sound.pausedByAll = true;
        apply(id, sound);
    }
}

void WebAudioBackend::resumeAll() {
    for (auto& [id, sound] : sounds_) {
        sound.pausedByAll = false;
        apply(id, sound);
    }
}

void WebAudioBackend::setVolume(int id, float volume) {
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return;
    it->second.volume = std::clamp(volume, 0.0f, 1.0f);
    numbrel_audio_set_volume(id, it->second.volume);
}

float WebAudioBackend::getVolume(int id) const {
    auto it = sounds_.find(id);
    return it == sounds_.end() ? 0.0f : it->second.volume;
}

AudioState WebAudioBackend::getState(int id) const {
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return AudioState::Stopped;
    // Playing also covers a sound still waiting for its file or the first touch, and one that has
    // ended but has not been collected by update.
    return it->second.pausedByGame || it->second.pausedByAll ? AudioState::Paused : AudioState::Playing;
}

double WebAudioBackend::getDuration(const std::string&, const std::string& path) {
    auto it = durations_.find(path);
    if (it != durations_.end()) return it->second;
    const auto info = readMp3InfoFromFile(path);
    // A file without readable MP3 info gives -1, and that is cached as well, so it is not read
    // again on each play.
    const double seconds = info ? info->seconds : -1.0;
    // A file still to come has no length yet: asked again once it is there.
    if (!numbrel_audio_later(path.c_str())) durations_.emplace(path, seconds);
    return seconds;
}

void WebAudioBackend::update(std::vector<int>& finished) {
    int ids[64];
    for (;;) {
        const int count = numbrel_audio_take_ended(ids, 64);
        for (int i = 0; i < count; ++i) {
            // Only sounds we still hold: one stopped since it was queued has no ending.
            if (sounds_.erase(ids[i]) != 0) finished.push_back(ids[i]);
        }
        // A full batch may have left more behind, so the page is asked again: 130 endings come as
        // 64, 64 and 2, and exactly 64 take a second, empty call.
        if (count < 64) break;
    }
}

void WebAudioBackend::shutdown() {
    stopAll();
}

std::string WebAudioBackend::contextState() {
    char text[32] = {};
    // Gives "none" when open has not created the page's audio object; the text is cut to fit the
    // buffer, terminator included.
    numbrel_audio_state(text, sizeof text);
    return text;
}

std::vector<WebAudioBackend::Sounding> WebAudioBackend::sounding() const {
    std::vector<Sounding> list;
    for (const auto& [id, sound] : sounds_)
        list.push_back({id, sound.file, sound.volume, getState(id), numbrel_audio_waiting(id) != 0});
    return list;
}

} // namespace engine
