// The games services both front-ends install: they have no screens of their own (the game shows
// its pages instead), the records live in the data folder with their days, and the per-frame
// clearing drops every call record without touching what the services keep.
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

using Score = engine::LocalGamesServices::ScoreEntry;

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

    engine::LocalGamesServices& install(const std::string& today = "20270103") {
        desktop::installLocalGamesServices(folder.path());
        auto& local = dynamic_cast<engine::LocalGamesServices&>(engine::gamesServices());
        local.setClock([today] { return today; });
        return local;
    }

    gametest::ScratchFolder folder;
};

TEST_F(FrontEndServices, HaveNoScreensOfTheirOwnAndKeepDatedRecordsInTheFolder) {
    engine::LocalGamesServices& first = install("20270103");
    EXPECT_FALSE(first.hasOwnScreens());
    first.init();
    first.signIn();
    first.unlockAchievement("basics");
    first.submitScore("classic", 12);

    // A later run over the same folder, on another day, finds them with their days.
    engine::LocalGamesServices& later = install("20270110");
    later.init();
    later.signIn();
    later.unlockAchievement("basics"); // already earned: keeps its first day
    later.submitScore("classic", 30);
    EXPECT_EQ(later.achievementDay("basics"), "20270103");
    EXPECT_EQ(later.topScores("classic"), (std::vector<Score>{{30, "20270110"}, {12, "20270103"}}));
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
