// The audio engine on the headless backend: finish notifications in virtual time, the record
// of calls, and soft failure on missing or unreadable files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/HeadlessAudio.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace {

using engine::AudioEngine;
using engine::AudioState;
using Call = engine::HeadlessAudioBackend::Call;

// A finish is delivered on a tick, so it can arrive up to one step after the sound's true end.
// That is why kFine also appears in the tolerances.
constexpr double kFine = 0.001; // step for checks to the millisecond

// One finish callback as it arrived. `time` is the director's total time when the callback ran,
// not the length played, so tests subtract a start time or work out the total themselves.
struct Finished {
    int id;
    std::string file;
    double time;
};

// Runs the audio engine on virtual time: a test starts sounds, `backend.advance` ticks the
// director, and the finish callbacks that come out of those ticks are gathered in `finished`.
// Nothing waits on a real clock, so lengths can be checked to a step. The headless backend also
// keeps a record of the calls made, read through record().
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Puts the total time back to zero. Tests that expect absolute times, such as a finish at
        // 13.0, count from here.
        engine::Director::reset();
        AudioEngine::setBackend(nullptr); // a fresh headless record
        // With this root and the search folder "sfx", a bare name such as "clear.mp3" is found in
        // assets/sfx. Some tests point the root elsewhere, so it is set again before every test.
        engine::FileUtils::get().setResourceRoot(std::string(NUMBREL_TEST_BINARY_DIR) + "/assets");
        engine::FileUtils::get().setSearchPaths({"sfx"});
        // The count of missing files lives outside the fixture, and one test expects exact totals,
        // so it has to begin at zero.
        engine::resetMissingAssets();
    }
    // Callbacks from playWatched hold `this`. Ending the engine drops the sounds still running, so
    // none of them reports to a fixture that is gone.
    void TearDown() override { AudioEngine::end(); }

    // Looked up on every call, because setBackend puts a new backend, with a new record, in place
    // of the old one.
    engine::HeadlessAudioBackend& record() { return *AudioEngine::getHeadless(); }

    // Starts `file` and keeps what its finish callback reports.
    int playWatched(const std::string& file, bool loop = false) {
        const int id = AudioEngine::play2d(file, loop, 1.0f);
        // Setting the callback after the start loses nothing: a sound's end is noticed in a tick,
        // and none runs between these two calls.
        AudioEngine::setFinishCallback(id, [this](int finishedId, const std::string& name) {
            finished.push_back({finishedId, name, engine::Director::get().getTotalTime()});
        });
        return id;
    }

    engine::HeadlessBackend backend;
    std::vector<Finished> finished;
};

TEST_F(AudioEngineTest, FinishArrivesOnceAtTheSoundsLength) {
    struct Case {
        const char* file;
        double seconds;
    };
    for (const Case& c :
         {Case{"button.mp3", 0.09}, Case{"clear.mp3", 0.6}, Case{"panicCountdown3Seconds.mp3", 3.0}}) {
        finished.clear();
        const double start = engine::Director::get().getTotalTime();
        const int id = playWatched(c.file);
        ASSERT_GT(id, 0) << c.file;
        // Stops two steps short of the end, so rounding in the summed steps cannot tip the sound
        // over. The further second below then carries it past the end and would also show up a
        // second finish.
        backend.advance(c.seconds - 2 * kFine, kFine);
        EXPECT_TRUE(finished.empty()) << c.file << " ended early";
        EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
        backend.advance(1.0, kFine);
        ASSERT_EQ(finished.size(), 1u) << c.file;
        EXPECT_EQ(finished[0].id, id);
        EXPECT_EQ(finished[0].file, c.file);
        // The finish belongs to the first tick at or after the end: for button.mp3 between 0.09
        // and 0.091 seconds from its start. The 1e-6 absorbs rounding in the summed steps.
        EXPECT_GE(finished[0].time - start, c.seconds - 1e-6) << c.file;
        EXPECT_LE(finished[0].time - start, c.seconds + kFine + 1e-6) << c.file;
        EXPECT_EQ(AudioEngine::getState(id), AudioState::Stopped);
    }
}

// A track moved on (a game brought back) ends when the rest of it has played, paused or not.
TEST_F(AudioEngineTest, ASoundMovedOnEndsAfterTheRestOfIt) {
    const int id = playWatched("panicCountdown3Seconds.mp3");
    backend.advance(0.5, kFine);
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 0.5, kFine + 1e-6);
    AudioEngine::pause(id);
    // Moves a three-second sound from 0.5 to 2.0, leaving one second to play. The five seconds
    // spent paused must use up none of it, so the finish is due one second after the resume.
    ASSERT_TRUE(AudioEngine::setCurrentTime(id, 2.0));
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 2.0, 1e-9) << "moved while paused";
    backend.advance(5.0, kFine);
    EXPECT_TRUE(finished.empty()) << "a paused sound ended";
    AudioEngine::resume(id);
    const double resumed = engine::Director::get().getTotalTime();
    backend.advance(2.0, kFine);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_NEAR(finished[0].time - resumed, 1.0, kFine + 1e-6);

    // Past the end it ends at once; unknown ids and negative times move nothing.
    const int other = playWatched("clear.mp3");
    EXPECT_FALSE(AudioEngine::setCurrentTime(other, -1.0));
    EXPECT_FALSE(AudioEngine::setCurrentTime(9999, 1.0));
    EXPECT_LT(AudioEngine::getCurrentTime(9999), 0.0);
    // A time past the 0.6 second length is accepted, not refused, and the sound ends within the
    // next ticks. The count of two below includes the first sound's finish, still in the list.
    ASSERT_TRUE(AudioEngine::setCurrentTime(other, 60.0));
    backend.advance(2 * kFine, kFine);
    EXPECT_EQ(finished.size(), 2u);
}

TEST_F(AudioEngineTest, ASoundStartedByAFinishCallbackRunsItsFullLength) {
    // As the music does: when one track ends, its callback starts the next.
    int second = -1;
    const int first = AudioEngine::play2d("clear.mp3");
    AudioEngine::setFinishCallback(first,
                                   [&](int, const std::string&) { second = playWatched("unlocked.mp3"); });
    // Long enough for the first sound to end and its callback to start the second, which has then
    // played next to nothing. The first sound does not report to `finished`, so the one entry
    // expected later is the second's.
    backend.advance(0.6 + kFine, kFine);
    ASSERT_GT(second, first);
    const double secondStart = engine::Director::get().getTotalTime();
    backend.advance(1.0, kFine);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].id, second);
    EXPECT_NEAR(finished[0].time - secondStart, 0.6, kFine + 1e-6);
}

TEST_F(AudioEngineTest, ASoundStartedByAScheduleInATickIsNotAdvancedByThatTick) {
    // Schedules run after the clock moved on but before the audio's frame hook: the sound
    // starts at that tick's time and has not played any of it yet.
    double start = -1.0;
    int id = -1;
    // Has to fire once: another firing would start another sound and add a second finish.
    engine::Director::get().getScheduler().schedule(
        nullptr, "start-sound",
        [&](float) {
            start = engine::Director::get().getTotalTime();
            id = playWatched("clear.mp3");
        },
        0.0f, 0, 0.25f);
    backend.advance(2.0, kFine);
    ASSERT_GT(id, 0);
    ASSERT_EQ(finished.size(), 1u);
    // Had the starting tick been charged to the sound, it would end one step early, at about 0.599
    // seconds, and miss this lower bound.
    EXPECT_GE(finished[0].time - start, 0.6 - 1e-6);
    EXPECT_LE(finished[0].time - start, 0.6 + kFine + 1e-6);
}

TEST_F(AudioEngineTest, StoppedSoundsNeverReportAFinish) {
    // Four copies started together end in the same tick. Stopping the first must leave the others
    // alone, and their callbacks come in the order the sounds were started: b, c, d.
    const int a = playWatched("clear.mp3");
    const int b = playWatched("clear.mp3");
    const int c = playWatched("clear.mp3");
    const int d = playWatched("clear.mp3");
    backend.advance(0.3);
    AudioEngine::stop(a);
    AudioEngine::stop(a); // twice is harmless
    backend.advance(1.0);
    ASSERT_EQ(finished.size(), 3u);
    EXPECT_EQ(finished[0].id, b);
    EXPECT_EQ(finished[1].id, c);
    EXPECT_EQ(finished[2].id, d);

    finished.clear();
    playWatched("clear.mp3");
    playWatched("button.mp3");
    AudioEngine::stopAll();
    // Started after stopAll, so it is still playing when end() comes: the two ways of stopping
    // everything are checked apart. The two seconds run afterwards outlast all three sounds.
    const int e = playWatched("button.mp3");
    AudioEngine::end();
    EXPECT_EQ(AudioEngine::getState(e), AudioState::Stopped);
    backend.advance(2.0);
    EXPECT_TRUE(finished.empty());

    // After the shutdown the engine opens again on the next play.
    const int f = playWatched("button.mp3");
    backend.advance(0.2);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].id, f);
}

TEST_F(AudioEngineTest, LoopsNeverFinish) {
    const int id = playWatched("button.mp3", true);
    // Over a hundred times the sound's 0.09 seconds. The position read below still lies within one
    // length, so it wraps round and does not add up.
    backend.advance(10.0);
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    const double position = record().getPosition(id);
    EXPECT_GE(position, 0.0);
    EXPECT_LT(position, 0.09 + 1e-6);
}

TEST_F(AudioEngineTest, PauseFreezesASoundUntilResumed) {
    const int id = playWatched("panicCountdown3Seconds.mp3");
    backend.advance(1.0, kFine);
    AudioEngine::pause(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Paused);
    backend.advance(10.0);
    EXPECT_TRUE(finished.empty());
    EXPECT_NEAR(record().getPosition(id), 1.0, 1e-5);
    AudioEngine::resume(id);
    // One second was played before the pause, so two remain; this stops two steps short of them.
    backend.advance(2.0 - 2 * kFine, kFine);
    EXPECT_TRUE(finished.empty());
    backend.advance(0.1, kFine);
    ASSERT_EQ(finished.size(), 1u);
    // The director's clock runs on through the pause: 1.0 played, 10.0 paused and the remaining
    // 2.0 make 13.0 since SetUp.
    EXPECT_NEAR(finished[0].time, 13.0, kFine + 1e-5);
}

// A sound's own pause and the pause of everything are kept apart, and a sound plays only when
// neither holds it. Resuming the countdown during pauseAll lifts just its own pause, so it stays
// silent; once paused again, it is left paused by resumeAll, while the music comes back.
TEST_F(AudioEngineTest, ResumeAllLeavesWhatTheGamePausedItself) {
    const int countdown = playWatched("panicCountdown3Seconds.mp3");
    const int music = playWatched("intro.mp3", true);
    AudioEngine::pause(countdown); // the pause panel is up
    AudioEngine::pauseAll();       // the app goes to the background
    EXPECT_EQ(AudioEngine::getState(music), AudioState::Paused);
    AudioEngine::resume(countdown); // still in the background: stays paused
    EXPECT_EQ(AudioEngine::getState(countdown), AudioState::Paused);
    AudioEngine::pause(countdown);
    AudioEngine::resumeAll();
    EXPECT_EQ(AudioEngine::getState(music), AudioState::Playing);
    EXPECT_EQ(AudioEngine::getState(countdown), AudioState::Paused);
    backend.advance(5.0);
    EXPECT_TRUE(finished.empty());
    AudioEngine::resume(countdown);
    // No tick ran before the countdown was paused, so its full three seconds are still to come.
    // The music loops and adds no finish.
    backend.advance(3.1);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].id, countdown);
}

TEST_F(AudioEngineTest, MissingFilesFailSoftlyAndAreCountedOncePerCall) {
    std::vector<std::string> lines;
    auto previous =
        engine::setLogSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(AudioEngine::play2d("noSuchSound.mp3"), AudioEngine::kInvalidId);
    EXPECT_EQ(engine::missingAssetCount(), 1);
    EXPECT_EQ(AudioEngine::play2d("noSuchSound.mp3", true, 0.5f), AudioEngine::kInvalidId);
    EXPECT_FALSE(AudioEngine::preload("noSuchSound.mp3"));
    EXPECT_FALSE(AudioEngine::prepare("noSuchSound.mp3"));
    EXPECT_LT(AudioEngine::getDuration("noSuchSound.mp3"), 0.0);
    EXPECT_EQ(AudioEngine::play2d(""), AudioEngine::kInvalidId);
    // The sink refers to the local `lines`, so it is put back before the test returns.
    engine::setLogSink(previous);
    // Two plays, preload, prepare and getDuration of the missing name, then the play of an empty
    // name, make six. The count goes up per call, while the log names the missing file once.
    EXPECT_EQ(engine::missingAssetCount(), 6);
    int mentions = 0;
    for (const auto& line : lines)
        mentions += line.find("noSuchSound.mp3") != std::string::npos;
    EXPECT_EQ(mentions, 1);
    EXPECT_TRUE(record().getStartedSounds().empty());

    // The failed ids are harmless everywhere.
    AudioEngine::stop(AudioEngine::kInvalidId);
    AudioEngine::pause(AudioEngine::kInvalidId);
    AudioEngine::setVolume(AudioEngine::kInvalidId, 1.0f);
    AudioEngine::setFinishCallback(AudioEngine::kInvalidId, [](int, const std::string&) { FAIL(); });
    backend.advance(0.1);
}

TEST_F(AudioEngineTest, PreparingFindsASoundWithoutStartingOrRecordingIt) {
    EXPECT_TRUE(AudioEngine::prepare("clear.mp3"));
    EXPECT_TRUE(record().getRecord().empty());
    backend.advance(0.5);
    const double length = AudioEngine::getDuration("clear.mp3");
    // The sound has to outlast the half second already run. Had prepare started it, it would still
    // be playing and would end half a second too soon.
    ASSERT_GT(length, 0.5);
    const int id = playWatched("clear.mp3");
    backend.advance(length + 0.1, kFine);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].id, id);
    // The length counts from play2d, not from prepare: at 0.6 seconds long, the finish is due at
    // 1.1 on the director's clock.
    EXPECT_NEAR(finished[0].time, 0.5 + length, 2 * kFine);
}

TEST_F(AudioEngineTest, UnreadableFilesCannotPlay) {
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    const auto dir = std::filesystem::temp_directory_path() / ("numbrel-audio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string broken = (dir / "broken.mp3").string();
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the first play reads it.
    std::ofstream(broken, std::ios::binary) << "ID3 this is not audio \xFF\xFB\x90";
    std::vector<std::string> lines;
    auto previous =
        engine::setLogSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(AudioEngine::play2d(broken), AudioEngine::kInvalidId);
    EXPECT_EQ(AudioEngine::play2d(broken), AudioEngine::kInvalidId);
    EXPECT_FALSE(AudioEngine::preload(broken));
    EXPECT_FALSE(AudioEngine::prepare(broken));
    EXPECT_LT(AudioEngine::getDuration(broken), 0.0);
    engine::setLogSink(previous);
    EXPECT_EQ(lines.size(), 1u);               // said once
    EXPECT_EQ(engine::missingAssetCount(), 0); // it exists; it is just not sound
    EXPECT_TRUE(record().getStartedSounds().empty());
    std::filesystem::remove_all(dir);
}

// Found paths are kept, so they must follow a change of search folders; a name that was
// missing is looked for again and found once it is installed.
TEST_F(AudioEngineTest, FoundSoundsFollowTheSearchFoldersAndLateFilesAreFound) {
    namespace fs = std::filesystem;
    const fs::path sfx = fs::path(NUMBREL_TEST_BINARY_DIR) / "assets" / "sfx";
    const fs::path dir = fs::temp_directory_path() / ("numbrel-audio-paths-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "short");
    fs::create_directories(dir / "long");
    // Both folders hold a "tone.mp3", so the length tells which one was found: 0.09 seconds from
    // "short", 3.0 from "long".
    fs::copy_file(sfx / "button.mp3", dir / "short" / "tone.mp3");
    fs::copy_file(sfx / "panicCountdown3Seconds.mp3", dir / "long" / "tone.mp3");
    engine::FileUtils::get().setResourceRoot(dir.string());

    engine::FileUtils::get().setSearchPaths({"short"});
    EXPECT_NEAR(AudioEngine::getDuration("tone.mp3"), 0.09, 0.01);
    engine::FileUtils::get().setSearchPaths({"long"});
    EXPECT_NEAR(AudioEngine::getDuration("tone.mp3"), 3.0, 0.01);
    const int id = playWatched("tone.mp3");
    // Play has to follow the new folder just as getDuration does: the 0.09 second sound would have
    // finished well within this second.
    backend.advance(1.0);
    EXPECT_TRUE(finished.empty()) << "the three-second sound played, not the short one";

    // This miss must not be remembered, or the same name would still fail after the copy below.
    EXPECT_EQ(AudioEngine::play2d("late.mp3"), AudioEngine::kInvalidId);
    fs::copy_file(sfx / "button.mp3", dir / "long" / "late.mp3");
    EXPECT_NE(AudioEngine::play2d("late.mp3"), AudioEngine::kInvalidId);
    AudioEngine::stop(id);
    fs::remove_all(dir);
}

// Lengths are kept for the process (every game makes a fresh backend), but only while the
// file stays as it was read: a file replaced by another sound gives the new sound's length.
TEST_F(AudioEngineTest, AReplacedFileIsMeasuredAgain) {
    namespace fs = std::filesystem;
    const fs::path sfx = fs::path(NUMBREL_TEST_BINARY_DIR) / "assets" / "sfx";
    const fs::path dir = fs::temp_directory_path() / ("numbrel-audio-lengths-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "tone.mp3").string();
    fs::copy_file(sfx / "button.mp3", path);
    EXPECT_NEAR(AudioEngine::getDuration(path), 0.09, 0.01);
    // A new backend must give the same length for an unchanged file.
    AudioEngine::setBackend(nullptr);
    EXPECT_NEAR(AudioEngine::getDuration(path), 0.09, 0.01);

    // The path stays the same and so does the backend, so a length kept by path alone would still
    // answer 0.09 here.
    fs::copy_file(sfx / "panicCountdown3Seconds.mp3", path, fs::copy_options::overwrite_existing);
    EXPECT_NEAR(AudioEngine::getDuration(path), 3.0, 0.01);
    AudioEngine::setBackend(nullptr);
    EXPECT_NEAR(AudioEngine::getDuration(path), 3.0, 0.01);
    fs::remove_all(dir);
}

TEST_F(AudioEngineTest, VolumesAreClampedToTheUnitRange) {
    const int id = AudioEngine::play2d("intro.mp3", true, 1.5f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 1.0f);
    AudioEngine::setVolume(id, 0.25f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.25f);
    AudioEngine::setVolume(id, -3.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.0f);
    // NaN compares false with both bounds, so a clamp made of comparisons alone could let it
    // through. What is read back has to be 0.
    AudioEngine::setVolume(id, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.0f);
    AudioEngine::stop(id);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.0f);
}

TEST_F(AudioEngineTest, TheRecordListsEveryCallInOrderWithItsTime) {
    EXPECT_TRUE(AudioEngine::preload("tileSlide.mp3"));
    const int slide = AudioEngine::play2d("tileSlide.mp3", false, 0.25f);
    backend.advance(0.5);
    const int music = AudioEngine::play2d("intro.mp3", true, 0.5f);
    AudioEngine::setVolume(music, 0.0f);
    backend.advance(0.5);
    AudioEngine::pauseAll();
    AudioEngine::resumeAll();
    AudioEngine::stop(music);

    // A started sound is listed with the volume it was given at play2d: the music still shows 0.5
    // here, although setVolume took it to 0 afterwards.
    const auto started = record().getStartedSounds();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].id, slide);
    EXPECT_EQ(started[0].file, "tileSlide.mp3");
    EXPECT_FALSE(started[0].loop);
    EXPECT_FLOAT_EQ(started[0].volume, 0.25f);
    EXPECT_DOUBLE_EQ(started[0].time, 0.0);
    EXPECT_EQ(started[1].id, music);
    EXPECT_TRUE(started[1].loop);
    EXPECT_FLOAT_EQ(started[1].volume, 0.5f);
    EXPECT_NEAR(started[1].time, 0.5, 1e-6);

    std::vector<Call> calls;
    for (const auto& r : record().getRecord())
        calls.push_back(r.call);
    // The Finish is the slide's: it lasts 0.2 seconds and so ends within the first half second,
    // before the music is played. It sits at index 2, which the checks below rely on.
    const std::vector<Call> expected = {Call::Preload,   Call::Play,     Call::Finish,    Call::Play,
                                        Call::SetVolume, Call::PauseAll, Call::ResumeAll, Call::Stop};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(record().getRecord()[2].id, slide);
    // This advance used the default step, so the finish may be late by a frame of a sixtieth of a
    // second.
    EXPECT_NEAR(record().getRecord()[2].time, 0.2, 1.0 / 60.0 + 1e-6);
}

TEST_F(AudioEngineTest, IdsAreNeverReusedAndCallbacksCanBeReplaced) {
    const int a = AudioEngine::play2d("button.mp3");
    backend.advance(0.2);
    // A new backend must not start the ids over. Otherwise an id kept from before could stop or
    // pause an unrelated new sound.
    AudioEngine::setBackend(nullptr);
    const int b = playWatched("button.mp3");
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    // Takes the place of the callback set by playWatched. One entry in `finished`, with the
    // changed name, shows that the first callback was not run as well.
    AudioEngine::setFinishCallback(b, [this](int id, const std::string& file) {
        finished.push_back({id, file + " (replaced)", 0.0});
    });
    backend.advance(0.2);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].file, "button.mp3 (replaced)");
    // A callback set after the sound has ended is never called.
    AudioEngine::setFinishCallback(b, [](int, const std::string&) { FAIL(); });
    backend.advance(0.2);
}

// Both sounds loop and so never end by themselves; the finishes here are the ones posted from the
// other thread. postFinished queues them, and the next tick runs the callbacks on the thread that
// ticks. A stop made in between has to win over a finish already queued.
TEST_F(AudioEngineTest, DeviceThreadFinishesArriveOnTheMainThreadUnlessStopped) {
    // The contract a device backend relies on: it reports endings from its own thread.
    const int kept = playWatched("intro.mp3", true);
    const int stopped = playWatched("intro.mp3", true);
    std::thread::id callbackThread;
    AudioEngine::setFinishCallback(
        kept, [&](int, const std::string&) { callbackThread = std::this_thread::get_id(); });
    AudioEngine::setFinishCallback(stopped, [](int, const std::string&) { FAIL(); });
    std::thread device([&] {
        AudioEngine::postFinished(kept);
        AudioEngine::postFinished(kept); // told twice: called once
        AudioEngine::postFinished(stopped);
    });
    // Joined before the stop, so the finish of `stopped` is certain to have been posted by then.
    device.join();
    AudioEngine::stop(stopped);
    // A default thread id stands for no thread, so this shows that the callback has not run yet,
    // on either thread.
    EXPECT_EQ(callbackThread, std::thread::id());
    backend.tick(1.0 / 60.0);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
}

TEST_F(AudioEngineTest, SoundsSurviveADirectorReset) {
    // Frame hooks outlive Director::reset(); the clock restarting must not strand a sound.
    backend.advance(5.0);
    // Starts at 5.0 on the director's clock, which the reset then takes back to zero. If the end
    // were kept as the clock time 5.6, the 0.601 seconds run below would not reach it.
    const int id = playWatched("clear.mp3");
    engine::Director::reset();
    backend.advance(0.6 + kFine, kFine);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].id, id);
}

} // namespace
