// GameApp: the three player settings, background music, sound effects and haptic pulses.

#include "app/GameApp.h"
#include "saved/SavedState.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Random.h"
#include "host/CrossPlat.h"

namespace {

constexpr float musicOnVolume = 0.5f;
constexpr float sfxOnVolume = 1.0f;

struct BackgroundTrack {
    const char* file;
    bool loop;
    float volumeFactor;
};

// Track numbers are indices. The intro, panic and detonator tracks loop; the general ones
// end and are followed by another general track.
constexpr BackgroundTrack backgroundTracks[] = {
    {"intro.mp3", true, 1.0f},     {"general1.mp3", false, 1.0f}, {"general2.mp3", false, 1.0f},
    {"general3.mp3", false, 1.0f}, {"general4.mp3", false, 1.0f}, {"panic.mp3", true, 1.0f},
    {"detonator.mp3", true, 1.5f},
};
constexpr int backgroundTrackCount = static_cast<int>(sizeof backgroundTracks / sizeof backgroundTracks[0]);
constexpr int firstGeneralTrack = 1;
constexpr int lastGeneralTrack = 4;

constexpr const char* soundEffects[] = {
    "tileSlide.mp3", "tilePlace.mp3", "unlocked.mp3", "lockOut.mp3",     "star.mp3",
    "button.mp3",    "clear.mp3",     "detonate.mp3", "tileRebound.mp3", "panicCountdown3Seconds.mp3",
};
constexpr int noteSoundCount = 15;

} // namespace

void GameApp::loadSettings() {
    musicOn = SavedState::musicOn();
    musicVolume = musicOn ? musicOnVolume : 0.0f;
    sfxOn = SavedState::sfxOn();
    sfxVolume = sfxOn ? sfxOnVolume : 0.0f;
    preloadAllSfx();
    // The music streams, so it is not preloaded; but a track that follows another in the middle
    // of a game must not search for its file or read its length then.
    for (const BackgroundTrack& track : backgroundTracks)
        engine::AudioEngine::prepare(track.file);
    bgmAudioId = -1;
    bgmTrack = 0;
    playBGM(0);
    hapticsOn = SavedState::hapticsOn();
    colourCueOn = SavedState::colourCueOn();
}

void GameApp::turnMusicOn(bool save) {
    musicOn = true;
    musicVolume = musicOnVolume;
    if (bgmAudioId != engine::AudioEngine::kInvalidId)
        engine::AudioEngine::setVolume(bgmAudioId, musicVolume);
    if (save) SavedState::setMusicOn(true);
}

void GameApp::turnMusicOff(bool save) {
    musicOn = false;
    musicVolume = 0.0f;
    // The track keeps playing, silent, so switching back on resumes it where it is.
    if (bgmAudioId != engine::AudioEngine::kInvalidId)
        engine::AudioEngine::setVolume(bgmAudioId, musicVolume);
    if (save) SavedState::setMusicOn(false);
}

bool GameApp::toggleMusic() {
    if (musicOn)
        turnMusicOff(true);
    else
        turnMusicOn(true);
    return musicOn;
}

void GameApp::turnSfxOn(bool save) {
    sfxOn = true;
    sfxVolume = sfxOnVolume;
    if (save) SavedState::setSfxOn(true);
}

void GameApp::turnSfxOff(bool save) {
    sfxOn = false;
    sfxVolume = 0.0f;
    if (save) SavedState::setSfxOn(false);
}

bool GameApp::toggleSfx() {
    if (sfxOn)
        turnSfxOff(true);
    else
        turnSfxOn(true);
    return sfxOn;
}

void GameApp::turnHapticsOn(bool save) {
    hapticsOn = true;
    if (save) SavedState::setHapticsOn(true);
}

void GameApp::turnHapticsOff(bool save) {
    hapticsOn = false;
    if (save) SavedState::setHapticsOn(false);
}

bool GameApp::toggleColourCue() {
    colourCueOn = !colourCueOn;
    SavedState::setColourCueOn(colourCueOn);
    return colourCueOn;
}

bool GameApp::toggleHaptics() {
    if (hapticsOn)
        turnHapticsOff(true);
    else
        turnHapticsOn(true);
    return hapticsOn;
}

void GameApp::playBGM(int track) {
    bgmTrack = track;
    if (bgmAudioId != engine::AudioEngine::kInvalidId) engine::AudioEngine::stop(bgmAudioId);
    bgmAudioId = engine::AudioEngine::kInvalidId;
    if (track < 0 || track >= backgroundTrackCount) return;

    const BackgroundTrack& chosen = backgroundTracks[track];
    bgmAudioId = engine::AudioEngine::play2d(chosen.file, chosen.loop, musicVolume * chosen.volumeFactor);
    if (bgmAudioId == engine::AudioEngine::kInvalidId) return;
    // Finish notifications arrive on the main thread; a stale id (a track stopped meanwhile)
    // cannot call back, but check anyway so only the current track moves the music on.
    engine::AudioEngine::setFinishCallback(bgmAudioId, [this](int id, const std::string&) {
        if (id != bgmAudioId) return;
        if (lifeCycleHooks.musicEnded && !lifeCycleHooks.musicEnded()) return;
        checkBGM();
    });
}

void GameApp::stopBGM() {
    if (bgmAudioId != engine::AudioEngine::kInvalidId) engine::AudioEngine::stop(bgmAudioId);
    bgmAudioId = engine::AudioEngine::kInvalidId;
}

void GameApp::checkBGM() {
    if (bgmTrack == 0 || bgmTrack == 5 || bgmTrack == 6) return;
    int next = bgmTrack;
    while (next == bgmTrack)
        next = engine::sharedRandom().uniformInt(firstGeneralTrack, lastGeneralTrack);
    playBGM(next);
}

void GameApp::preloadAllSfx() {
    for (int note = 1; note <= noteSoundCount; ++note)
        engine::AudioEngine::preload(std::to_string(note) + ".mp3");
    for (const char* file : soundEffects)
        engine::AudioEngine::preload(file);
}

int GameApp::playSfx(const std::string& file, bool loop, float factor) {
    return engine::AudioEngine::play2d(file, loop, sfxVolume * factor);
}

void GameApp::stopSfx(int id) {
    if (id != engine::AudioEngine::kInvalidId) engine::AudioEngine::stop(id);
}

void GameApp::pauseSfx(int id) {
    if (id != engine::AudioEngine::kInvalidId) engine::AudioEngine::pause(id);
}

void GameApp::resumeSfx(int id) {
    if (id != engine::AudioEngine::kInvalidId) engine::AudioEngine::resume(id);
}

void GameApp::playButtonPressSfx() {
    playSfx("button.mp3", false, 1.0f);
    if (hapticsOn && crossPlat) crossPlat->playLightHaptic();
}

void GameApp::playMediumHaptic() {
    if (hapticsOn && crossPlat) crossPlat->playMediumHaptic();
}

void GameApp::showQuitPopup() {
    if (crossPlat) crossPlat->alertviewQuitting();
}
