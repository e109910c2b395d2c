// The mixer between two threads, for ThreadSanitizer: a device thread pulls without pause
// while the game thread plays, stops, pauses and tops up streams, and a third thread holds
// and releases the sound as a host's pause and resume would.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/backends/mixer/Mixer.h"

namespace {

using engine::Mixer;

// Full path of a sound in the asset directory, which is fixed when the test is built.
std::string sound(const std::string& name) {
    return std::string(NUMBREL_DEFAULT_ASSET_DIR) + "/sfx/" + name;
}

TEST(MixerThreads, TheDevicePullsWhileTheGamePlaysAndStops) {
    Mixer mixer;
    const std::vector<std::string> effects = {"button.mp3", "1.mp3", "tilePlace.mp3", "clear.mp3"};
    for (const auto& name : effects)
        ASSERT_TRUE(mixer.preload(name, sound(name)));

    std::atomic<bool> running{true};
    std::atomic<int64_t> loudPulls{0};
    std::thread device([&] {
        // Room for 480 stereo frames. The longest pull is 64 + 6 * 64 = 448 frames, so the mix
        // stays inside the buffer.
        std::vector<int16_t> pcm(2 * 480);
        // Three rates against seven lengths give 21 different pulls before the pattern repeats,
        // and the rate changes between one pull and the next.
        const int rates[] = {48000, 44100, 22050};
        for (int i = 0; running.load(); ++i) {
            const size_t frames = 64 + size_t(i % 7) * 64;
            mixer.mix(pcm.data(), frames, rates[i % 3]);
            for (size_t s = 0; s < 2 * frames; ++s)
                if (pcm[s] != 0) {
                    loudPulls.fetch_add(1);
                    break;
                }
        }
    });
    std::thread host([&] {
        for (int i = 0; running.load(); ++i) {
            mixer.setHeld(i % 2 == 1);
            std::this_thread::yield();
        }
        // The loop can end just after an odd i, with the sound still held.
        mixer.setHeld(false);
    });

    std::set<int> played;
    std::vector<int> finished;
    int id = 1;
    int music = 0;
    for (int step = 0; step < 1200; ++step) {
        if (step % 200 == 0) {
            if (music) mixer.stop(music);
            music = id++;
            ASSERT_TRUE(mixer.play(music, "m", sound(step % 400 ? "general1.mp3" : "intro.mp3"),
                                   step % 400 == 0, 0.5f));
            played.insert(music);
        }
        const int effect = id++;
        // A refused id stays out of the set, so an ending reported for it would fail the check
        // after the joins.
        if (mixer.play(effect, "e", sound(effects[size_t(step) % effects.size()]), step % 13 == 0, 1.0f))
            played.insert(effect);
        switch (step % 6) {
        case 0:
            // The calls aim at earlier ids: step 0 stops id 0, which was never handed out, step 1
            // pauses id 2 and step 2 resumes it.
            mixer.stop(effect - 2);
            break;
        case 1:
            mixer.pause(effect - 1);
            break;
        case 2:
            mixer.resume(effect - 2);
            break;
        case 3:
            mixer.setVolume(music, 0.1f * float(step % 10));
            break;
        case 4:
            mixer.pauseAll();
            break;
        default:
            mixer.resumeAll();
            break;
        }
        (void)mixer.getState(effect);
        (void)mixer.getVolume(music);
        mixer.update(finished);
        // After step 499 the music id is stale until step 600, so the volume calls also meet a
        // stopped stream.
        if (step % 500 == 499) mixer.stopAll();
    }
    running.store(false);
    // Both threads end before the last update, so no pull can finish a stream after it.
    device.join();
    host.join();
    mixer.update(finished);
    for (int ended : finished)
        EXPECT_TRUE(played.count(ended)) << ended;
    EXPECT_EQ(std::set<int>(finished.begin(), finished.end()).size(), finished.size())
        << "an ending told twice";
    // Without this the test could pass on a mixer that gave out nothing but silence.
    EXPECT_GT(loudPulls.load(), 0);
}

} // namespace
