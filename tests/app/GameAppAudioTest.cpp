/*
 * Drives the launched app's music, sound effect and haptics calls and checks them against the
 * headless backend's log, the state the engine reports for an audio id, and the host's count of
 * pulses. The log grows over a test, so checks look at the last start or compare its size before
 * and after a step. Time is virtual: a track reaches its end when a test calls advance(). Switches
 * are saved in the key store, so tests about saving restart the app and read them again.
 */
#include <set>

#include "support/GameFixture.h"

namespace {

using Call = engine::HeadlessAudioBackend::Call;
using Record = engine::HeadlessAudioBackend::Record;

class GameAppAudio : public GameFixture {
protected:
    std::vector<Record> records(Call call) const {
        std::vector<Record> found;
        for (const Record& r : audio()->getRecord())
            if (r.call == call) found.push_back(r);
        return found;
    }
    // With no start logged this gives a default Record, because back() on an empty vector is
    // undefined.
    Record lastStarted() const {
        auto started = audio()->getStartedSounds();
        return started.empty() ? Record{} : started.back();
    }
};

// Nothing is stored yet, so these are the built-in defaults. The one start must carry the id the
// app keeps in bgmAudioId, because later volume changes and stops go through that id.
TEST_F(GameAppAudio, FreshInstallPlaysTheIntroWithEverythingOn) {
    EXPECT_TRUE(app->musicOn);
    EXPECT_TRUE(app->sfxOn);
    EXPECT_TRUE(app->hapticsOn);
    EXPECT_FLOAT_EQ(app->musicVolume, 0.5f);
    EXPECT_FLOAT_EQ(app->sfxVolume, 1.0f);
    EXPECT_EQ(app->bgmTrack, 0);

    auto started = audio()->getStartedSounds();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].file, "intro.mp3");
    EXPECT_TRUE(started[0].loop);
    EXPECT_FLOAT_EQ(started[0].volume, 0.5f);
    EXPECT_EQ(started[0].id, app->bgmAudioId);
    // Starting up stores nothing but the sign-in state.
    EXPECT_FALSE(store().contents().count("oeerf001"));
}

TEST_F(GameAppAudio, SoundEffectsArePreloadedInOrderBeforeTheIntro) {
    // 25 names: 1.mp3 to 15.mp3, then ten named effects. Comparing whole vectors makes a missing,
    // repeated or swapped preload fail, so a new effect has to be added here at the same position.
    std::vector<std::string> expected;
    for (int note = 1; note <= 15; ++note)
        expected.push_back(std::to_string(note) + ".mp3");
    for (const char* file :
         {"tileSlide.mp3", "tilePlace.mp3", "unlocked.mp3", "lockOut.mp3", "star.mp3", "button.mp3",
          "clear.mp3", "detonate.mp3", "tileRebound.mp3", "panicCountdown3Seconds.mp3"})
        expected.push_back(file);
    std::vector<std::string> preloaded;
    bool introSeen = false;
    for (const Record& r : audio()->getRecord()) {
        if (r.call == Call::Preload) {
            EXPECT_FALSE(introSeen) << r.file << " preloaded after the intro started";
            preloaded.push_back(r.file);
        }
        if (r.call == Call::Play) introSeen = true;
    }
    EXPECT_EQ(preloaded, expected);
    EXPECT_EQ(missingAssets(), 0);
}

class StartWithSettingsOff : public GameAppAudio {
protected:
    // Runs before the app starts, so the launch finds the three switches as an earlier run would
    // have left them. In the test body it would be too late.
    void beforeLaunch() override {
        store().setBool("oeerf001", false);
        store().setBool("oeerf002", false);
        store().setBool("oeerf004", false);
        store().flush();
    }
};

TEST_F(StartWithSettingsOff, StoredSettingsAreLoadedAtStart) {
    EXPECT_FALSE(app->musicOn);
    EXPECT_FALSE(app->sfxOn);
    EXPECT_FALSE(app->hapticsOn);
    EXPECT_FLOAT_EQ(app->musicVolume, 0.0f);
    EXPECT_FLOAT_EQ(app->sfxVolume, 0.0f);
    // The intro still plays, silently, so switching music on makes it heard where it is.
    EXPECT_EQ(lastStarted().file, "intro.mp3");
    EXPECT_FLOAT_EQ(lastStarted().volume, 0.0f);
}

TEST_F(GameAppAudio, MutedTrackPlaysSilentlyAndBecomesAudibleWhenMusicReturns) {
    app->turnMusicOff(true);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getVolume(app->bgmAudioId), 0.0f);
    EXPECT_EQ(engine::AudioEngine::getState(app->bgmAudioId), engine::AudioState::Playing);

    // A track started while music is off gets volume 0 but is still a real instance with its own
    // id. turnMusicOn() raises that instance from 0 to 0.5; had the start been skipped, there
    // would be nothing to make audible.
    app->playBGM(3);
    EXPECT_EQ(lastStarted().file, "general3.mp3");
    EXPECT_FALSE(lastStarted().loop);
    EXPECT_FLOAT_EQ(lastStarted().volume, 0.0f);

    app->turnMusicOn(true);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getVolume(app->bgmAudioId), 0.5f);
    EXPECT_EQ(lastStarted().file, "general3.mp3") << "switching on does not restart the track";
}

TEST_F(GameAppAudio, TracksPlayTheirFileLoopAndVolume) {
    struct Case {
        int track;
        const char* file;
        bool loop;
        float volume;
    };
    // Track 0 is the intro, 1 to 4 are the general tracks, 5 is panic and 6 the detonator. Track 6
    // starts at 0.75 while the music volume is 0.5, half as loud again.
    for (Case c : {Case{0, "intro.mp3", true, 0.5f}, Case{1, "general1.mp3", false, 0.5f},
                   Case{4, "general4.mp3", false, 0.5f}, Case{5, "panic.mp3", true, 0.5f},
                   Case{6, "detonator.mp3", true, 0.75f}}) {
        // Read first, because playBGM() overwrites bgmAudioId. The first case asks for track 0
        // while the intro is playing, and the old instance must still be stopped: asking for the
        // current number is not a no-op.
        int previous = app->bgmAudioId;
        app->playBGM(c.track);
        EXPECT_EQ(engine::AudioEngine::getState(previous), engine::AudioState::Stopped) << c.file;
        Record started = lastStarted();
        EXPECT_EQ(started.file, c.file);
        EXPECT_EQ(started.loop, c.loop) << c.file;
        EXPECT_FLOAT_EQ(started.volume, c.volume) << c.file;
        EXPECT_EQ(started.id, app->bgmAudioId);
        EXPECT_EQ(app->bgmTrack, c.track);
    }
}

TEST_F(GameAppAudio, UnknownTrackStopsTheMusicAndPlaysNothing) {
    int intro = app->bgmAudioId;
    size_t startedBefore = audio()->getStartedSounds().size();
    for (int track : {7, -1, 1000}) {
        // 7 is one past the last track. The number is recorded although nothing plays, so
        // bgmAudioId, not bgmTrack, tells whether there is music.
        app->playBGM(track);
        EXPECT_EQ(app->bgmAudioId, -1);
        EXPECT_EQ(app->bgmTrack, track);
    }
    EXPECT_EQ(engine::AudioEngine::getState(intro), engine::AudioState::Stopped);
    EXPECT_EQ(audio()->getStartedSounds().size(), startedBefore);
}

TEST_F(GameAppAudio, StopKeepsTheTrackNumber) {
    app->playBGM(5);
    // Kept because stopBGM() resets bgmAudioId to -1, and the engine can be asked about the old
    // instance only by its old id.
    int panic = app->bgmAudioId;
    app->stopBGM();
    EXPECT_EQ(app->bgmAudioId, -1);
    EXPECT_EQ(app->bgmTrack, 5);
    EXPECT_EQ(engine::AudioEngine::getState(panic), engine::AudioState::Stopped);
    app->stopBGM(); // nothing playing: nothing to do
    EXPECT_EQ(app->bgmAudioId, -1);
}

TEST_F(GameAppAudio, GeneralTracksFollowEachOtherNeverTwiceInARow) {
    app->playBGM(2);
    // Begins with the 2 so that the first move is compared too: 301 entries make 300 neighbouring
    // pairs.
    std::vector<int> tracks = {2};
    for (int i = 0; i < 300; ++i) {
        // No time passes here: a direct call moves on at once, although the current track has not
        // ended. From 2 the next may be 1, 3 or 4.
        app->checkBGM();
        tracks.push_back(app->bgmTrack);
    }
    std::set<int> seen;
    for (size_t i = 1; i < tracks.size(); ++i) {
        EXPECT_NE(tracks[i], tracks[i - 1]) << "at " << i;
        EXPECT_GE(tracks[i], 1);
        EXPECT_LE(tracks[i], 4);
        seen.insert(tracks[i]);
    }
    // Swapping between two tracks would pass the neighbour check, so all four must have come up as
    // well.
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(GameAppAudio, LoopingTracksDoNotMoveOn) {
    for (int track : {0, 5, 6}) {
        app->playBGM(track);
        // A restart of the same track would leave bgmTrack unchanged and show only in the id and
        // the number of starts.
        int id = app->bgmAudioId;
        size_t started = audio()->getStartedSounds().size();
        app->checkBGM();
        EXPECT_EQ(app->bgmAudioId, id);
        EXPECT_EQ(app->bgmTrack, track);
        EXPECT_EQ(audio()->getStartedSounds().size(), started);
    }
}

// With steps of 0.25 s the end of a track is noticed up to one step late, hence the tolerance of
// 0.26 around the 28 s of general1.mp3.
TEST_F(GameAppAudio, FinishedTracksAreFollowedThroughTheAudioEngine) {
    app->playBGM(1);
    size_t first = audio()->getStartedSounds().size() - 1;
    // About twenty general tracks of 28..40 s, in virtual time.
    advance(700.0, 0.25);
    auto started = audio()->getStartedSounds();
    // Even at 40 s a track, 700 s hold 17 whole ones. An ASSERT, because the last check reads
    // started[first + 1].
    ASSERT_GE(started.size() - first, 15u);
    for (size_t i = first; i < started.size(); ++i) {
        const std::string& file = started[i].file;
        EXPECT_TRUE(file == "general1.mp3" || file == "general2.mp3" || file == "general3.mp3" ||
                    file == "general4.mp3")
            << file;
        EXPECT_FALSE(started[i].loop);
        if (i > first) {
            EXPECT_NE(file, started[i - 1].file) << "at " << i;
        }
    }
    // Each starts when the one before ends: at its real length.
    EXPECT_NEAR(started[first + 1].time - started[first].time, 28.0, 0.26);
}

// 60 s is longer than the longest general track, so a follow-up still pending after stopBGM()
// would have shown.
TEST_F(GameAppAudio, AStoppedTrackIsNotFollowed) {
    app->playBGM(1);
    app->stopBGM();
    size_t started = audio()->getStartedSounds().size();
    advance(60.0, 0.5);
    EXPECT_EQ(audio()->getStartedSounds().size(), started);
}

TEST_F(GameAppAudio, SoundEffectsPlayAtTheirVolumeAndSilentlyWhenOff) {
    int id = app->playSfx("star.mp3", false, 0.5f);
    EXPECT_NE(id, -1);
    EXPECT_EQ(lastStarted().file, "star.mp3");
    EXPECT_FLOAT_EQ(lastStarted().volume, 0.5f);

    app->turnSfxOff(false);
    int silent = app->playSfx("tileSlide.mp3", true, 1.0f);
    EXPECT_NE(silent, -1) << "still started, at volume 0";
    EXPECT_EQ(lastStarted().file, "tileSlide.mp3");
    EXPECT_TRUE(lastStarted().loop);
    EXPECT_FLOAT_EQ(lastStarted().volume, 0.0f);
    EXPECT_FALSE(store().contents().count("oeerf002")) << "not saved";

    app->pauseSfx(silent);
    EXPECT_EQ(engine::AudioEngine::getState(silent), engine::AudioState::Paused);
    app->resumeSfx(silent);
    EXPECT_EQ(engine::AudioEngine::getState(silent), engine::AudioState::Playing);
    app->stopSfx(silent);
    EXPECT_EQ(engine::AudioEngine::getState(silent), engine::AudioState::Stopped);
    // -1 is the id of no sound. An unchanged log size shows that the three calls do not reach the
    // backend.
    size_t calls = audio()->getRecord().size();
    app->stopSfx(-1);
    app->pauseSfx(-1);
    app->resumeSfx(-1);
    EXPECT_EQ(audio()->getRecord().size(), calls);
}

TEST_F(GameAppAudio, ButtonPressSoundAndLightPulseFollowTheirSwitches) {
    struct Case {
        bool sfx;
        bool haptics;
        float volume;
        int pulses;
    };
    for (Case c : {Case{true, true, 1.0f, 1}, Case{true, false, 1.0f, 0}, Case{false, true, 0.0f, 1},
                   Case{false, false, 0.0f, 0}}) {
        c.sfx ? app->turnSfxOn(false) : app->turnSfxOff(false);
        c.haptics ? app->turnHapticsOn(false) : app->turnHapticsOff(false);
        // The host's count runs on over the four passes, so only the difference belongs to this
        // press.
        int before = host.count("playLightHaptic");
        app->playButtonPressSfx();
        EXPECT_EQ(lastStarted().file, "button.mp3");
        EXPECT_FALSE(lastStarted().loop);
        EXPECT_FLOAT_EQ(lastStarted().volume, c.volume);
        EXPECT_EQ(host.count("playLightHaptic") - before, c.pulses) << c.sfx << c.haptics;
    }
    EXPECT_EQ(host.count("playMediumHaptic"), 0);
}

TEST_F(GameAppAudio, MediumPulseOnlyWithHapticsOn) {
    app->playMediumHaptic();
    app->turnHapticsOff(false);
    app->playMediumHaptic();
    EXPECT_EQ(host.count("playMediumHaptic"), 1);
    EXPECT_EQ(host.count("playLightHaptic"), 0);
}

TEST_F(GameAppAudio, TogglesAnswerTheNewStateAndSurviveARestart) {
    EXPECT_FALSE(app->toggleMusic());
    EXPECT_FALSE(app->toggleSfx());
    EXPECT_FALSE(app->toggleHaptics());
    EXPECT_FLOAT_EQ(app->musicVolume, 0.0f);
    EXPECT_FLOAT_EQ(app->sfxVolume, 0.0f);

    restartApp();
    EXPECT_FALSE(app->musicOn);
    EXPECT_FALSE(app->sfxOn);
    EXPECT_FALSE(app->hapticsOn);

    EXPECT_TRUE(app->toggleMusic());
    EXPECT_TRUE(app->toggleSfx());
    EXPECT_TRUE(app->toggleHaptics());
    // The restarted app came up muted with a silent intro. One toggle restores 0.5 both as the
    // setting and on the running instance.
    EXPECT_FLOAT_EQ(app->musicVolume, 0.5f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getVolume(app->bgmAudioId), 0.5f);
    restartApp();
    EXPECT_TRUE(app->musicOn);
    EXPECT_TRUE(app->sfxOn);
    EXPECT_TRUE(app->hapticsOn);
}

// The false argument limits a switch to the running app. The store holds no value for it, so the
// restart falls back to on.
TEST_F(GameAppAudio, SwitchingWithoutSaveChangesNothingStored) {
    app->turnMusicOff(false);
    app->turnSfxOff(false);
    app->turnHapticsOff(false);
    restartApp();
    EXPECT_TRUE(app->musicOn);
    EXPECT_TRUE(app->sfxOn);
    EXPECT_TRUE(app->hapticsOn);
}

} // namespace
