// The pull-model mixer on the game's own sounds: what a pull gives (sums, volume, rates,
// loops), when sounds end and how that is told, pause and stop, streaming, bad files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/Mp3Info.h"
#include "engine/backends/mixer/Mixer.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace {

using engine::AudioState;
using engine::Mixer;

constexpr int kSourceRate = 44100; // what the asset generator writes

std::string sound(const std::string& name) {
    return std::string(NUMBREL_DEFAULT_ASSET_DIR) + "/sfx/" + name;
}

// The count is in frames at the file's own rate, one for both channels together. A file that can't
// be read gives -1, which the length checks at the start of several tests turn into a failure.
int64_t lengthOf(const std::string& name) {
    auto info = engine::readMp3InfoFromFile(sound(name));
    return info ? info->sampleCount : -1;
}

std::vector<int16_t> pull(Mixer& mixer, size_t frames, int rate = kSourceRate) {
    // Two samples per frame, left and right interleaved. The buffer starts at 1234 so that a mix
    // which writes nothing can't pass for silence.
    std::vector<int16_t> pcm(2 * frames, 1234); // never left as it was
    mixer.mix(pcm.data(), frames, rate);
    return pcm;
}

/// Pulls `frames` in pulls of `each`, with the game thread's update between them.
std::vector<int16_t> play(Mixer& mixer, size_t frames, size_t each = 735, int rate = kSourceRate,
                          std::vector<int>* finished = nullptr) {
    std::vector<int16_t> all;
    std::vector<int> ended;
    // The last pull takes only what is left: 3000 frames in steps of 735 are four full pulls and
    // one of 60.
    for (size_t done = 0; done < frames; done += each) {
        auto pcm = pull(mixer, std::min(each, frames - done), rate);
        all.insert(all.end(), pcm.begin(), pcm.end());
        // update does the game thread's share: it decodes further ahead for streams and appends
        // the sounds that have ended to the list. Without it, a long track would run dry.
        mixer.update(ended);
    }
    // Replaces whatever the caller's list held, so it reports the endings of this call alone.
    if (finished) *finished = ended;
    return all;
}

// The range counts samples, not frames, so a second of stereo is twice the rate. The end is cut to
// the buffer, and an empty range gives 0 instead of a division by zero.
double rms(const std::vector<int16_t>& pcm, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, pcm.size());
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(pcm[i]) * pcm[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

bool silent(const std::vector<int16_t>& pcm) {
    for (int16_t s : pcm)
        if (s != 0) return false;
    return true;
}

class MixerTest : public ::testing::Test {
protected:
    // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper; the test
    // itself carries on.
    void preload(const std::string& name) { ASSERT_TRUE(mixer.preload(name, sound(name))) << name; }
    // The path goes along with the name because a sound need not be preloaded: music such as
    // intro.mp3 is started straight from its file as a stream.
    bool start(int id, const std::string& name, bool loop = false, float volume = 1.0f) {
        return mixer.play(id, name, sound(name), loop, volume);
    }
    Mixer mixer;
};

TEST_F(MixerTest, PullsSilenceWithNothingPlayingAndAtRatesNoDeviceRuns) {
    EXPECT_TRUE(silent(pull(mixer, 512)));
    preload("button.mp3");
    ASSERT_TRUE(start(1, "button.mp3"));
    // 7999 is just below 8000, a rate that another test plays at. A refused rate still has to fill
    // the buffer with silence and must leave the playing sound where it was.
    for (int rate : {0, -44100, 7999, 192001, 1 << 30})
        EXPECT_TRUE(silent(pull(mixer, 256, rate))) << rate;
    mixer.mix(nullptr, 64, kSourceRate); // nothing to fill
    EXPECT_GT(rms(pull(mixer, 512)), 100.0) << "the bad rates did not advance or drop the sound";
}

TEST_F(MixerTest, VoicesAddUpAndVolumeScalesThem) {
    preload("button.mp3");
    preload("1.mp3");
    const size_t frames = 4000;
    // Each reference comes from a fresh mixer, so it starts at the sound's first frame just as the
    // mixed pull does. The checks inside are EXPECT because a lambda that returns a value can't
    // use ASSERT.
    auto alone = [&](const std::string& name, float volume) {
        Mixer own;
        EXPECT_TRUE(own.preload(name, sound(name)));
        EXPECT_TRUE(own.play(1, name, sound(name), false, volume));
        return pull(own, frames);
    };
    const auto button = alone("button.mp3", 1.0f);
    const auto note = alone("1.mp3", 0.5f);
    const auto halfButton = alone("button.mp3", 0.5f);
    ASSERT_GT(rms(button), 100.0);
    ASSERT_GT(rms(note), 100.0);

    ASSERT_TRUE(start(1, "button.mp3"));
    ASSERT_TRUE(start(2, "1.mp3", false, 0.5f));
    const auto both = pull(mixer, frames);
    for (size_t i = 0; i < both.size(); ++i) {
        // Sums are held to the 16-bit range: 30000 + 10000 gives 32767, where wrapping round would
        // give a loud click. The tolerance of 1 covers the rounding already in the half-volume
        // reference.
        const int sum = std::clamp(button[i] + note[i], -32768, 32767);
        ASSERT_NEAR(both[i], sum, 1) << "sample " << i;
        ASSERT_NEAR(halfButton[i], button[i] * 0.5, 1) << "sample " << i;
    }

    // A new volume takes effect from the next pull on; 0 keeps the sound going, unheard.
    mixer.setVolume(2, 0.0f);
    mixer.setVolume(1, 0.0f);
    EXPECT_FLOAT_EQ(mixer.getVolume(2), 0.0f);
    // Silence at volume 0 is not an ending: the voice keeps its slot and its state.
    EXPECT_TRUE(silent(pull(mixer, 256)));
    EXPECT_EQ(mixer.getState(2), AudioState::Playing);
}

TEST_F(MixerTest, AnEffectLastsItsLengthAtEveryRateTheHostNames) {
    const int64_t length = lengthOf("1.mp3");
    ASSERT_GT(length, 1000);
    preload("1.mp3");
    for (int rate : {8000, 22050, 44100, 48000, 96000}) {
        SCOPED_TRACE(rate);
        Mixer own;
        ASSERT_TRUE(own.preload("1.mp3", sound("1.mp3")));
        ASSERT_TRUE(own.play(7, "1.mp3", sound("1.mp3"), false, 1.0f));
        // The length is in source frames and has to be converted to the pulled rate: at 22050 the
        // sound takes half as many frames, at 96000 about 2.18 times as many.
        const double expected = double(length) * rate / kSourceRate;
        const size_t each = 64;
        size_t pulled = 0;
        std::vector<int> finished;
        std::vector<int16_t> heard;
        // The bound of ten times the expected length makes a sound that never ends fail the test
        // instead of hanging it.
        while (finished.empty() && pulled < 10 * size_t(expected)) {
            auto pcm = pull(own, each, rate);
            heard.insert(heard.end(), pcm.begin(), pcm.end());
            pulled += each;
            own.update(finished);
        }
        ASSERT_EQ(finished, std::vector<int>{7});
        // An ending shows only after a whole pull, so the count can run over by up to 64 frames;
        // the other 2 leave room for rounding in the rate conversion.
        EXPECT_NEAR(double(pulled), expected, double(each) + 2.0);
        EXPECT_GT(rms(heard), 100.0);
        EXPECT_TRUE(silent(pull(own, 256, rate)));
        EXPECT_EQ(own.getState(7), AudioState::Stopped);
    }
}

TEST_F(MixerTest, ALoopingSoundGoesOnAndNeverSaysItEnded) {
    const auto length = size_t(lengthOf("button.mp3"));
    preload("button.mp3");
    ASSERT_TRUE(start(3, "button.mp3", true));
    std::vector<int> finished;
    const auto pcm = play(mixer, 5 * length, 500, kSourceRate, &finished);
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(mixer.getState(3), AudioState::Playing);
    // Each turn sounds as the first did.
    const size_t turn = 2 * length;
    // A turn is 2 * length samples, so the offset of three turns compares the fourth with the
    // first. Drift at the loop's seam, even by one frame, would have added up by then. The last 8
    // samples of the turn are left out.
    for (size_t i = 0; i < turn - 8; ++i)
        ASSERT_EQ(pcm[i + 3 * turn], pcm[i]) << "sample " << i << " of the fourth turn";
}

TEST_F(MixerTest, EndingsAreToldOnceInTheOrderTheSoundsEnded) {
    // 1.mp3 is longer than button.mp3; started first, in the first slot, it still ends later.
    ASSERT_GT(lengthOf("1.mp3"), lengthOf("button.mp3"));
    preload("1.mp3");
    preload("button.mp3");
    ASSERT_TRUE(start(10, "1.mp3"));
    ASSERT_TRUE(start(11, "button.mp3"));
    ASSERT_TRUE(start(12, "button.mp3", true));
    // With both endings inside one pull, the mixer has to note the moment of each. Going through
    // the slots in order would report 10 before 11.
    pull(mixer, size_t(lengthOf("1.mp3")) + 100); // both end within this one pull
    std::vector<int> finished;
    mixer.update(finished);
    EXPECT_EQ(finished, (std::vector<int>{11, 10}));
    finished.clear();
    play(mixer, 10000, 500, kSourceRate, &finished);
    EXPECT_TRUE(finished.empty()) << "told twice, or the looping one told";
}

TEST_F(MixerTest, StopSilencesASoundAndItNeverSaysItEnded) {
    preload("1.mp3");
    ASSERT_TRUE(start(1, "1.mp3"));
    // The file was not preloaded, so stop is tried on a stream as well as on a sound kept decoded.
    ASSERT_TRUE(start(2, "intro.mp3", true)); // a stream
    pull(mixer, 500);
    mixer.stop(1);
    mixer.stop(2);
    mixer.stop(99); // unknown: ignored
    std::vector<int> finished;
    // Twice the length is pulled, so a sound that was only muted would reach its end here and be
    // reported.
    const auto after = play(mixer, size_t(lengthOf("1.mp3")) * 2, 500, kSourceRate, &finished);
    EXPECT_TRUE(silent(after));
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(mixer.getState(1), AudioState::Stopped);

    // stopAll also drops an ending not yet told.
    ASSERT_TRUE(start(3, "1.mp3"));
    // No update follows this pull, so the ending is still waiting inside the mixer when stopAll is
    // called.
    pull(mixer, size_t(lengthOf("1.mp3")) + 10);
    mixer.stopAll();
    mixer.update(finished);
    EXPECT_TRUE(finished.empty());
}

TEST_F(MixerTest, APausedSoundGoesOnWhereItStopped) {
    preload("1.mp3");
    Mixer plain;
    ASSERT_TRUE(plain.preload("1.mp3", sound("1.mp3")));
    ASSERT_TRUE(plain.play(1, "1.mp3", sound("1.mp3"), false, 1.0f));
    pull(plain, 1000);
    // The reference is frames 1000 to 1999 of an undisturbed run. The paused sound must later give
    // exactly these samples, so pausing may neither skip nor repeat a frame.
    const auto next = pull(plain, 1000);

    ASSERT_TRUE(start(1, "1.mp3"));
    pull(mixer, 1000);
    mixer.pause(1);
    EXPECT_EQ(mixer.getState(1), AudioState::Paused);
    EXPECT_TRUE(silent(pull(mixer, 700)));
    // Paused by the game, it stays paused through the app's pause and resume.
    mixer.pauseAll();
    // The app's resume must not wake a sound that the game paused itself, so the two kinds of
    // pause have to be kept apart.
    mixer.resumeAll();
    EXPECT_TRUE(silent(pull(mixer, 300)));
    mixer.resume(1);
    EXPECT_EQ(pull(mixer, 1000), next);
}

TEST_F(MixerTest, PauseAllAndAHeldMixerStopTimeForEverySound) {
    preload("1.mp3");
    ASSERT_TRUE(start(1, "1.mp3"));
    ASSERT_TRUE(start(2, "intro.mp3", true));
    Mixer plain;
    ASSERT_TRUE(plain.preload("1.mp3", sound("1.mp3")));
    ASSERT_TRUE(plain.play(1, "1.mp3", sound("1.mp3"), false, 1.0f));
    ASSERT_TRUE(plain.play(2, "intro.mp3", sound("intro.mp3"), true, 1.0f));
    // The reference runs 1470 frames without a break. The mixer under test covers the same stretch
    // as 735 + 735 with a pause between and a hold after, so both stand at the same frame when the
    // last 1470 are compared.
    play(plain, 1470);
    const auto next = play(plain, 1470);

    play(mixer, 735);
    mixer.pauseAll();
    // play also calls update throughout the pause, which shows that the stream's decoding ahead
    // doesn't move its playing position.
    EXPECT_TRUE(silent(play(mixer, 3000)));
    mixer.resumeAll();
    play(mixer, 735);
    // Holding is a separate switch from pauseAll, but has to stop time in the same way.
    mixer.setHeld(true);
    EXPECT_TRUE(mixer.isHeld());
    EXPECT_TRUE(silent(play(mixer, 3000)));
    mixer.setHeld(false);
    EXPECT_EQ(play(mixer, 1470), next);
}

TEST_F(MixerTest, AStreamSoundsAsTheWholeDecodedFileDoes) {
    // panicCountdown3Seconds.mp3 (3 s) is longer than a stream's second ahead, so its ring wraps.
    const auto length = size_t(lengthOf("panicCountdown3Seconds.mp3"));
    // If this fails, the file has become too short to wrap the ring and the test would no longer
    // check what it is meant to.
    ASSERT_GT(length, size_t(2 * Mixer::kStreamAheadSeconds * kSourceRate));
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        Mixer kept;
        Mixer streamed;
        ASSERT_TRUE(kept.preload("p", sound("panicCountdown3Seconds.mp3")));
        ASSERT_TRUE(kept.play(1, "p", sound("panicCountdown3Seconds.mp3"), loop, 0.8f));
        // There is no preload on this mixer, so the same name and file go through the streaming
        // path, while `kept` plays from memory.
        ASSERT_TRUE(streamed.play(1, "p", sound("panicCountdown3Seconds.mp3"), loop, 0.8f));
        std::vector<int> keptEnded, streamedEnded;
        // Converts the length to the 48000 rate: three seconds, 132300 source frames, become
        // 144000. The looping run passes the seam twice, and the single run goes 2000 frames
        // beyond the end, so both the seam and the ending are compared.
        const size_t once = length * 48000 / kSourceRate;
        const size_t frames = loop ? 2 * once + 5000 : once + 2000;
        const auto a = play(kept, frames, 700, 48000, &keptEnded);
        const auto b = play(streamed, frames, 700, 48000, &streamedEnded);
        ASSERT_EQ(a.size(), b.size());
        size_t differing = 0;
        // Counting the differences gives one failure with their number instead of one for each
        // sample.
        for (size_t i = 0; i < a.size(); ++i)
            differing += a[i] != b[i];
        EXPECT_EQ(differing, 0u);
        EXPECT_EQ(keptEnded, streamedEnded);
        EXPECT_EQ(streamedEnded.size(), loop ? 0u : 1u);
    }
}

TEST_F(MixerTest, ALongTrackStreamsWithoutBeingDecodedWhole) {
    const int64_t length = lengthOf("general4.mp3");
    ASSERT_GT(length, 20 * kSourceRate);
    // Not even preloading keeps a track this long decoded.
    ASSERT_TRUE(mixer.preload("general4.mp3", sound("general4.mp3")));
    ASSERT_TRUE(start(1, "general4.mp3"));
    const auto ahead = int64_t(Mixer::kStreamAheadSeconds * kSourceRate);
    // play decodes the first stretch itself, so the first pull has something to give before any
    // update has run.
    EXPECT_GT(mixer.decodedFrames(1), 0);
    EXPECT_LE(mixer.decodedFrames(1), ahead);
    const size_t seconds = 3;
    const auto pcm = play(mixer, seconds * 48000, 800, 48000);
    EXPECT_GT(rms(pcm, pcm.size() / 2), 100.0) << "still playing after three seconds";
    const int64_t decoded = mixer.decodedFrames(1);
    // Three seconds use up 3 * 44100 = 132300 source frames whatever rate is pulled. The decoder
    // must have come at least that far, and at most one look-ahead further.
    EXPECT_GE(decoded, int64_t(seconds) * kSourceRate);
    EXPECT_LE(decoded, int64_t(seconds) * kSourceRate + ahead);
    EXPECT_LT(decoded, length / 4);
}

TEST_F(MixerTest, AGameThreadThatFallsBehindLeavesAGapNotAnEnd) {
    ASSERT_TRUE(start(1, "general1.mp3"));
    // Pull three seconds with no update: the first decoded stretch plays, then silence.
    const auto pcm = pull(mixer, 3 * kSourceRate);
    // The first eighth of a second must sound and the whole last second must be silent; what lies
    // between depends on how far ahead the stream was decoded.
    EXPECT_GT(rms(pcm, 0, 2 * kSourceRate / 8), 100.0);
    EXPECT_EQ(rms(pcm, pcm.size() - 2 * kSourceRate), 0.0);
    std::vector<int> finished;
    mixer.update(finished);
    // Running out of decoded data must not be taken for the end of the track, or the game would be
    // told that its music had finished.
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(mixer.getState(1), AudioState::Playing);
    EXPECT_GT(rms(play(mixer, 4000)), 100.0) << "the track goes on once decoded again";
}

TEST_F(MixerTest, WithNoPullAFullTableGivesTheOldestEffectsPlace) {
    preload("button.mp3");
    ASSERT_TRUE(start(1, "intro.mp3", true));
    // Only id 2 loops. With the music as 1, there are 99 effects asking for the remaining places.
    for (int id = 2; id <= 100; ++id)
        ASSERT_TRUE(start(id, "button.mp3", id == 2)) << id;
    int playing = 0;
    for (int id = 1; id <= 100; ++id)
        playing += mixer.getState(id) == AudioState::Playing;
    EXPECT_EQ(playing, Mixer::kVoices);
    EXPECT_EQ(mixer.getState(1), AudioState::Playing) << "music keeps its place";
    std::vector<int> finished;
    mixer.update(finished);
    // The looping effect (2) lost its place without a word; 3.. ended early, in order.
    std::vector<int> expected;
    // The music keeps one voice, which leaves kVoices - 1 for the newest effects; all older ones
    // have lost theirs. If kVoices were 32, ids 70 to 100 would still play and 3 to 69 would be
    // reported.
    for (int id = 3; id <= 100 - (Mixer::kVoices - 1); ++id)
        expected.push_back(id);
    EXPECT_EQ(finished, expected);
}

TEST_F(MixerTest, AnUnreadableFileIsLoggedOnceAndPlaysNothing) {
    // The process id in the name keeps test runs at the same time out of each other's files.
    const auto folder =
        std::filesystem::temp_directory_path() / ("numbrel-mixer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string broken = (folder / "broken.mp3").string();
    {
        // The inner block closes the file, so its contents are on disk before the mixer reads it.
        std::ofstream out(broken, std::ios::binary);
        for (int i = 0; i < 200; ++i)
            out << "not a sound, only words in a file named as one\n";
    }
    const std::string empty = (folder / "empty.mp3").string();
    std::ofstream(empty).close();
    const std::string missing = (folder / "missing.mp3").string();

    std::vector<std::string> lines;
    // The sink refers to the local `lines`, so the previous one has to be put back before this
    // test returns.
    auto previous =
        engine::setLogSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    for (const std::string& path : {broken, empty, missing}) {
        // Three rounds of three calls for each path make 27 attempts but only three lines. The
        // name is the same for every path, so what has already been logged must be remembered by
        // path and not by name.
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(mixer.preload("x.mp3", path)) << path;
            EXPECT_FALSE(mixer.prepare("x.mp3", path)) << path;
            EXPECT_FALSE(mixer.play(1 + i, "x.mp3", path, false, 1.0f)) << path;
        }
    }
    engine::setLogSink(previous);
    std::filesystem::remove_all(folder);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("broken.mp3"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("empty.mp3"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("missing.mp3"), std::string::npos) << lines[2];
    EXPECT_TRUE(silent(pull(mixer, 256)));
}

// Through the engine: a device thread pulls, and the game hears of the endings on its own
// thread, in order, at its next frame.
TEST(MixerAudioEngine, FinishCallbacksRunOnTheGameThreadInOrder) {
    // Director, FileUtils and AudioEngine are shared by the whole process, so the test starts from
    // a fresh director and clears its backend and search paths at the end.
    engine::Director::reset();
    engine::FileUtils::get().setResourceRoot(NUMBREL_DEFAULT_ASSET_DIR);
    engine::FileUtils::get().setSearchPaths({"sfx"});
    Mixer mixer;
    // The backend works on this local mixer without owning it, so it has to be taken out again
    // before the mixer goes out of scope.
    engine::AudioEngine::setBackend(std::make_unique<engine::MixerAudioBackend>(mixer));
    ASSERT_TRUE(engine::AudioEngine::preload("1.mp3"));
    ASSERT_TRUE(engine::AudioEngine::preload("button.mp3"));
    const int note = engine::AudioEngine::play2d("1.mp3");
    const int button = engine::AudioEngine::play2d("button.mp3", false, 0.5f);
    const int music = engine::AudioEngine::play2d("general1.mp3", false, 0.5f);
    ASSERT_GT(note, 0);
    ASSERT_GT(button, 0);
    ASSERT_GT(music, 0);
    std::vector<std::pair<int, std::string>> told;
    std::vector<std::thread::id> threads;
    for (int id : {note, button, music})
        engine::AudioEngine::setFinishCallback(id, [&](int id, const std::string& file) {
            told.emplace_back(id, file);
            threads.push_back(std::this_thread::get_id());
        });
    // The music has its callback set and is then stopped, so `told` must hold two entries and not
    // three.
    engine::AudioEngine::stop(music);

    // The thread pulls 200 * 480 = 96000 frames, two seconds at 48000, within which both effects
    // end. No frame of the game runs meanwhile, so their endings have to wait.
    std::thread device([&] {
        std::vector<int16_t> pcm(2 * 480);
        for (int i = 0; i < 200; ++i)
            mixer.mix(pcm.data(), 480, 48000);
    });
    // Joining first means that no other thread can still be touching `told` or the mixer when the
    // checks read them.
    device.join();
    EXPECT_TRUE(told.empty()) << "nothing is told off the game's thread";
    // One tick is enough to deliver both endings. The button comes first although it was started
    // second, because it is the shorter sound.
    engine::Director::get().tick(1.0f / 60.0f);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], std::make_pair(button, std::string("button.mp3")));
    EXPECT_EQ(told[1], std::make_pair(note, std::string("1.mp3")));
    for (auto id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(engine::AudioEngine::getState(note), AudioState::Stopped);

    // The game's end stops the sounds; the mixer the host pulls stays and is silent.
    engine::AudioEngine::play2d("intro.mp3", true);
    // Removing the backend has to stop the looping intro as well, while the mixer itself stays
    // usable for a device that goes on pulling.
    engine::AudioEngine::setBackend(nullptr);
    // Filled with ones, so the silence below has to be written by the mixer.
    std::vector<int16_t> pcm(2 * 256, 1);
    mixer.mix(pcm.data(), 256, 48000);
    EXPECT_TRUE(silent(pcm));
    engine::FileUtils::get().setSearchPaths({});
}

} // namespace
