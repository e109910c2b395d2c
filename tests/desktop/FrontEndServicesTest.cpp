// The games services both front-ends install: the records screens reach the front-end's dialog
// with their title and text, the records live in the data folder, and the per-frame clearing
// drops every call record without touching what the services keep.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FrontEndServices.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/HeadlessAudio.h"
#include "engine/host/HostChannel.h"
#include "engine/services/GamesServices.h"
#include "support/GameFixture.h"

namespace {

using Screen = engine::LocalGamesServices::Screen;

// One call of the dialog callback, kept by value so that a test can compare it after the screen
// call has returned.
struct Shown {
    Screen screen;
    std::string title;
    std::string text;
};

class FrontEndServices : public ::testing::Test {
protected:
    // The services, the host channel and the audio backend are reached through process-wide
    // accessors, so they are reset here for the next test. The callback from install() captures
    // this fixture, so services left installed would point at a destroyed object.
    void TearDown() override {
        engine::replaceGamesServices(nullptr);
        engine::setHostChannel(nullptr);
        engine::AudioEngine::setBackend(nullptr);
    }

    // May be called more than once in a test: the folder and shown carry over, so a second call
    // stands for a later run.
    void install() {
        desktop::installLocalGamesServices(
            folder.path(), [this](Screen screen, const std::string& title, const std::string& text) {
                shown.push_back({screen, title, text});
            });
    }

    gametest::ScratchFolder folder;
    std::vector<Shown> shown;
};

TEST_F(FrontEndServices, RecordsScreensShowTheirTitleAndWhatIsKeptInTheFolder) {
    install();
    engine::GamesServices& services = engine::gamesServices();
    services.init();
    // Nothing has been unlocked or submitted yet, which gives the two "yet." texts expected below.
    services.showAchievements();
    services.showAllLeaderboards();
    services.signIn();
    // Unlocked against alphabetical order, as "endless" is submitted before "daily", so the
    // expected texts show that the lists are sorted by name.
    services.unlockAchievement("second");
    services.unlockAchievement("first");
    services.submitScore("endless", 12);
    services.submitScore("daily", 5);
    services.submitScore("endless", 7); // not a best: the 12 stays

    // A later run over the same folder finds the records.
    install();
    engine::gamesServices().showAchievements();
    engine::gamesServices().showAllLeaderboards();

    // Must stop the test on a mismatch: the loop below indexes expected by shown.size(), so a
    // fifth entry would read past the array.
    ASSERT_EQ(shown.size(), 4u);
    const Shown expected[] = {
        {Screen::Achievements, "Achievements", "No achievements yet."},
        {Screen::AllLeaderboards, "Leaderboards", "No scores yet."},
        {Screen::Achievements, "Achievements", "first\nsecond\n"},
        {Screen::AllLeaderboards, "Leaderboards", "daily: 5\nendless: 12\n"},
    };
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].screen, expected[i].screen) << i;
        EXPECT_EQ(shown[i].title, expected[i].title) << i;
        EXPECT_EQ(shown[i].text, expected[i].text) << i;
    }
}

TEST_F(FrontEndServices, ClearingCallRecordsEmptiesEveryRecordAndKeepsTheRecords) {
    install();
    auto channel = std::make_unique<engine::InProcessHostChannel>();
    channel->registerMethod("vibrate", "()V",
                            [](const std::vector<engine::HostValue>&) { return engine::HostValue{}; });
    // Taken before the move hands over ownership; host must not be used once the channel is
    // replaced at the end of the test.
    engine::InProcessHostChannel* host = channel.get();
    engine::setHostChannel(std::move(channel));
    engine::AudioEngine::setBackend(nullptr);

    host->callStatic("vibrate", "()V", {});
    // Nothing is playing, but the stop request itself leaves a record.
    engine::AudioEngine::getHeadless()->stop(3);
    engine::gamesServices().signIn();
    engine::gamesServices().unlockAchievement("first");
    auto& local = dynamic_cast<engine::LocalGamesServices&>(engine::gamesServices());
    // Without entries to begin with, the checks after clearing would pass even if nothing had been
    // cleared.
    ASSERT_FALSE(host->calls().empty());
    ASSERT_FALSE(engine::AudioEngine::getHeadless()->getRecord().empty());
    ASSERT_FALSE(local.calls().empty());

    desktop::clearCallRecords();
    EXPECT_TRUE(host->calls().empty());
    EXPECT_TRUE(engine::AudioEngine::getHeadless()->getRecord().empty());
    EXPECT_TRUE(local.calls().empty());
    // The unlock is kept state, not a call record, so it outlives the clearing.
    EXPECT_TRUE(local.isAchievementUnlocked("first"));

    // A run without a host channel has nothing of it to clear.
    engine::setHostChannel(nullptr);
    // There is no expectation here: returning without a crash is the check.
    desktop::clearCallRecords();
}

} // namespace
