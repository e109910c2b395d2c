// Analytics through the host: the level names, and daily games sending none.

#include "BridgeFixture.h"

namespace {

// The index counts from zero and the name from one, padded to three digits: index 6 gives 007, and
// index 9 gives 010, where the padding shrinks to a single zero.
TEST(AnalyticsNames, LevelNumberInThreeDigitsThenThePathLetter) {
    struct Case {
        int levelIndex;
        const char* name;
    } cases[] = {{0, "LEVEL_001_A"}, {6, "LEVEL_007_A"}, {9, "LEVEL_010_A"}, {98, "LEVEL_099_A"}};
    for (const Case& c : cases)
        EXPECT_EQ(CrossPlat::levelName(c.levelIndex), c.name) << c.levelIndex;
}

class Analytics : public BridgeFixture {
protected:
    // The base SetUp runs first because it creates the app and the CrossPlat that reportAGame()
    // calls.
    void SetUp() override {
        BridgeFixture::SetUp();
        auto recorder = std::make_unique<engine::InProcessHostChannel>();
        auto nothing = [](const std::vector<engine::HostValue>&) { return engine::HostValue{}; };
        recorder->registerMethod("levelStart", "(Ljava/lang/String;)V", nothing);
        recorder->registerMethod("levelFail", "(Ljava/lang/String;I)V", nothing);
        recorder->registerMethod("levelComplete", "(Ljava/lang/String;I)V", nothing);
        recorder->registerMethod("showRatingAlert", "()V", nothing);
        // Taken before the move below, which leaves recorder empty.
        channel = recorder.get();
        engine::setHostChannel(std::move(recorder));
    }

    // The rating popup comes last and is no analytics call, so in daily mode it proves that the
    // channel still works.
    void reportAGame() {
        app->crossPlat->levelStart("LEVEL_012_A");
        app->crossPlat->levelFailed("LEVEL_012_A", 300);
        app->crossPlat->levelComplete("LEVEL_012_A", 2800);
        app->crossPlat->showRatingPopup();
    }

    // Not owned: the installed channel belongs to the engine, and TearDown replaces it.
    engine::InProcessHostChannel* channel = nullptr;
};

TEST_F(Analytics, CampaignGamesReportNameAndScore) {
    reportAGame();
    // An ASSERT, because the indexes below would read past the end of a shorter list.
    ASSERT_EQ(channel->calls().size(), 4u);
    const std::vector<engine::HostCall>& calls = channel->calls();
    EXPECT_EQ(calls[0].method, "levelStart");
    EXPECT_EQ(calls[0].args, (std::vector<engine::HostValue>{std::string("LEVEL_012_A")}));
    EXPECT_EQ(calls[1].method, "levelFail");
    EXPECT_EQ(calls[1].args, (std::vector<engine::HostValue>{std::string("LEVEL_012_A"), int32_t{300}}));
    EXPECT_EQ(calls[2].method, "levelComplete");
    EXPECT_EQ(calls[2].args, (std::vector<engine::HostValue>{std::string("LEVEL_012_A"), int32_t{2800}}));
}

TEST_F(Analytics, DailyGamesSendNoneOfTheThree) {
    // Set before any report, so the same four calls leave one record instead of four.
    app->isDailyMode = true;
    reportAGame();
    ASSERT_EQ(channel->calls().size(), 1u) << "only the non-analytics call went through";
    EXPECT_EQ(channel->calls()[0].method, "showRatingAlert");
}

} // namespace
