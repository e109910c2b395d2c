/*
 * Exercises a games service that keeps achievements and leaderboard scores in a local folder:
 * which calls are logged, which are kept, and what a second instance opened on the same folder
 * reads back. Most cases share a fixture that opens a scratch folder, runs init and attaches a
 * listener recording status codes. Signing in is left to each case, because unlocks and scores
 * made while signed out are logged but dropped. Reopening happens while the first instance is
 * still alive, so records must reach the disk without waiting for its destructor. The last cases
 * cover the default folder, swapping the shared instance and the analytics stub.
 */
#include "engine/services/LocalGamesServices.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/services/Analytics.h"
#include "support/ScratchFolder.h"

using engine::GamesServicesCall;
using engine::LocalGamesServices;
using Kind = engine::GamesServicesCall::Kind;

namespace {

using ScratchFolder = testsupport::ScratchFolder;

// Keeps the codes in arrival order, so a test can check the sequence as well as that nothing more
// arrived.
struct StatusRecorder : engine::GamesServicesListener {
    void onConnectionStatusChanged(int status) override { statuses.push_back(status); }
    std::vector<int> statuses;
};

// Declared ahead because FakeServices is defined further down; a test can call this while that
// type is still unknown.
bool FakeServicesHaveOwnScreens();

class LocalGamesServicesTest : public ::testing::Test {
protected:
    // The folder is chosen before init, since init on a service with no folder opens the engine's
    // writable path instead. Init is itself logged, so the call log of each fixture test starts
    // with it at index 0.
    void SetUp() override {
        services.openInFolder(folder.path());
        services.init();
        services.setListener(&listener);
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void signIn() {
        services.signIn();
        ASSERT_TRUE(services.isSignedIn());
    }
    // Members are destroyed in reverse order: the service goes first, while the listener it points
    // to and the folder it writes in still exist.
    ScratchFolder folder;
    StatusRecorder listener;
    LocalGamesServices services;
};

TEST_F(LocalGamesServicesTest, SignInReportsConnectedOrDisconnected) {
    EXPECT_FALSE(services.isSignedIn());
    services.signIn();
    EXPECT_TRUE(services.isSignedIn());
    // Set while already signed in: the failed attempt must also end the existing connection.
    services.setSignInFails(true);
    services.signIn();
    EXPECT_FALSE(services.isSignedIn());
    services.setSignInFails(false);
    services.signIn();
    // One code for each attempt: 1000 for the two that connected, 1001 for the refused one between
    // them.
    EXPECT_EQ(listener.statuses, (std::vector<int>{1000, 1001, 1000}));

    // A sign-in without a listener is still made.
    services.setListener(nullptr);
    services.setSignInFails(true);
    services.signIn();
    EXPECT_FALSE(services.isSignedIn());
    // Still the three codes from before the listener was taken away.
    EXPECT_EQ(listener.statuses.size(), 3u);
}

TEST_F(LocalGamesServicesTest, UnlockTwiceKeepsOneAchievementAndLogsBothCalls) {
    signIn();
    services.unlockAchievement("basics");
    services.unlockAchievement("level10");
    services.unlockAchievement("basics");
    EXPECT_EQ(services.unlockedAchievements(), (std::vector<std::string>{"basics", "level10"}));
    EXPECT_TRUE(services.isAchievementUnlocked("basics"));
    EXPECT_FALSE(services.isAchievementUnlocked("level20"));

    std::vector<std::string> unlocks;
    // The log also holds init and signIn, so the unlocks are picked out by kind before comparing.
    for (const GamesServicesCall& call : services.calls())
        if (call.kind == Kind::UnlockAchievement) unlocks.push_back(call.name);
    EXPECT_EQ(unlocks, (std::vector<std::string>{"basics", "level10", "basics"}));
}

TEST_F(LocalGamesServicesTest, CallsAreLoggedInOrderAndBestScoresKept) {
    signIn();
    services.submitScore("classic", 100);
    services.unlockAchievement("classicGood");
    services.submitScore("classic", 50);
    services.submitScore("rebound", 5'000'000'000); // beyond 32 bits
    services.submitScore("classic", 200);
    services.showAchievements();
    services.showAllLeaderboards();

    const std::vector<GamesServicesCall>& calls = services.calls();
    std::vector<std::string> described;
    for (const GamesServicesCall& call : calls)
        described.push_back(std::string(engine::gamesServicesCallName(call.kind)) + " " + call.name + " " +
                            std::to_string(call.score));
    // Calls without a name leave two spaces in a row, as in "init  0", and calls without a score
    // show 0.
    EXPECT_EQ(described,
              (std::vector<std::string>{"init  0", "signIn  0", "submitScore classic 100",
                                        "unlockAchievement classicGood 0", "submitScore classic 50",
                                        "submitScore rebound 5000000000", "submitScore classic 200",
                                        "showAchievements  0", "showAllLeaderboards  0"}));
    // The 50 after 100 does not lower the best, and the later 200 raises it.
    EXPECT_EQ(services.bestScores(),
              (std::map<std::string, int64_t>{{"classic", 200}, {"rebound", 5'000'000'000}}));
}

TEST_F(LocalGamesServicesTest, RecordsSurviveReopen) {
    signIn();
    services.unlockAchievement("level99");
    services.submitScore("detonator", 123456);
    services.submitScore("detonator", 99);

    LocalGamesServices later;
    later.openInFolder(folder.path());
    // Opening a folder is not a logged call, and neither the old log nor the sign-in is carried
    // over; only the records are.
    EXPECT_TRUE(later.calls().empty());
    EXPECT_FALSE(later.isSignedIn());
    EXPECT_EQ(later.unlockedAchievements(), (std::vector<std::string>{"level99"}));
    EXPECT_EQ(later.bestScores(), (std::map<std::string, int64_t>{{"detonator", 123456}}));
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/" + LocalGamesServices::fileName));
}

TEST_F(LocalGamesServicesTest, SignedOutCallsAreLoggedButNotKept) {
    services.unlockAchievement("basics");
    services.submitScore("classic", 10);
    services.setSignInFails(true);
    services.signIn();
    services.unlockAchievement("level10");
    EXPECT_TRUE(services.unlockedAchievements().empty());
    EXPECT_TRUE(services.bestScores().empty());
    // The five are init, unlock, score, the refused sign-in and the second unlock, so index 1 is
    // the first unlock and index 2 the score.
    ASSERT_EQ(services.calls().size(), 5u);
    EXPECT_FALSE(services.calls()[1].signedIn);
    EXPECT_EQ(services.calls()[2].score, 10);
}

TEST_F(LocalGamesServicesTest, ScreensGoToThePresenter) {
    std::vector<LocalGamesServices::Screen> shown;
    std::vector<size_t> unlockedSeen;
    // The count is read inside the callback, which shows what the records held at the moment the
    // screen was asked for. The lambda refers to locals, so no screen may be shown after the test
    // body ends.
    services.setPresenter([&](LocalGamesServices::Screen screen, const LocalGamesServices& from) {
        shown.push_back(screen);
        unlockedSeen.push_back(from.unlockedAchievements().size());
    });
    signIn();
    services.unlockAchievement("basics");
    services.showAchievements();
    services.showAllLeaderboards();
    EXPECT_EQ(shown, (std::vector<LocalGamesServices::Screen>{LocalGamesServices::Screen::Achievements,
                                                              LocalGamesServices::Screen::AllLeaderboards}));
    EXPECT_EQ(unlockedSeen, (std::vector<size_t>{1, 1}));
}

TEST_F(LocalGamesServicesTest, AnUnlockKeepsTheDayItWasFirstEarned) {
    std::string today = "20270103";
    // The lambda reads the variable by reference, so each assignment to it below moves the
    // service's day.
    services.setClock([&] { return today; });
    services.unlockAchievement("basics"); // signed out: dropped, so no day either
    EXPECT_EQ(services.achievementDay("basics"), "");
    signIn();
    services.unlockAchievement("basics");
    today = "20270210";
    services.unlockAchievement("basics"); // the recheck asks again: the first day stays
    services.unlockAchievement("level10");
    today = "not a day";
    services.unlockAchievement("level20"); // a clock that cannot tell: earned, without a day

    LocalGamesServices later;
    later.openInFolder(folder.path());
    EXPECT_EQ(later.achievementDay("basics"), "20270103");
    EXPECT_EQ(later.achievementDay("level10"), "20270210");
    EXPECT_TRUE(later.isAchievementUnlocked("level20"));
    EXPECT_EQ(later.achievementDay("level20"), "");
    // Never unlocked gives the same empty day as unlocked without one; only isAchievementUnlocked
    // tells them apart.
    EXPECT_EQ(later.achievementDay("level30"), "");
}

TEST_F(LocalGamesServicesTest, ALeaderboardKeepsItsBestFiveScoresWithTheirDays) {
    using Score = LocalGamesServices::ScoreEntry;
    std::string today;
    services.setClock([&] { return today; });
    signIn();
    // Eight scores for five places: 700 pushes out 100, 50 never gets in, and 600 pushes out 300.
    // The two 900s test the order of equals.
    const std::pair<int64_t, const char*> played[] = {{300, "20270101"}, {900, "20270102"}, {100, "20270103"},
                                                      {900, "20270104"}, {500, "20270105"}, {700, "20270106"},
                                                      {50, "20270107"},  {600, "20270108"}};
    for (const auto& [score, day] : played) {
        today = day;
        services.submitScore("classic", score);
    }
    // The clock still stands at the last day played, 20270108.
    services.submitScore("rebound", 42);

    LocalGamesServices later;
    later.openInFolder(folder.path());
    // Best first; of two equal scores the earlier stays ahead.
    EXPECT_EQ(
        later.topScores("classic"),
        (std::vector<Score>{
            {900, "20270102"}, {900, "20270104"}, {700, "20270106"}, {600, "20270108"}, {500, "20270105"}}));
    EXPECT_EQ(later.topScores("rebound"), (std::vector<Score>{{42, "20270108"}}));
    EXPECT_TRUE(later.topScores("detonator").empty());
    EXPECT_EQ(later.bestScores().at("classic"), 900);
}

TEST_F(LocalGamesServicesTest, ABestKeptBeforeTheListsShowsWithoutADayAndJunkIsSkipped) {
    using Score = LocalGamesServices::ScoreEntry;
    // An entry without a readable number is skipped, as is an empty one; a bad day costs only the
    // day, so 7 stays with none. Negative scores are accepted.
    EXPECT_EQ(LocalGamesServices::decodeScores("12@20270101;x@1;;7@nonsense;-3@"),
              (std::vector<Score>{{12, "20270101"}, {7, ""}, {-3, ""}}));
    EXPECT_EQ(LocalGamesServices::encodeScores({{12, "20270101"}, {7, ""}}), "12@20270101;7@");

    // A records file from before the lists: only the best.
    engine::SettingsStore old;
    old.open(folder.path() + "/" + LocalGamesServices::fileName);
    old.setString("best/classic", "4200");
    // The store is still open when the service reads the file, so the value has to be flushed
    // first.
    ASSERT_TRUE(old.flush());
    LocalGamesServices later;
    later.openInFolder(folder.path());
    EXPECT_EQ(later.topScores("classic"), (std::vector<Score>{{4200, ""}}));
}

TEST(LocalGamesServicesScreens, ThePlugInsOwnUnlessTheFrontEndSaysOtherwise) {
    LocalGamesServices services;
    EXPECT_TRUE(services.hasOwnScreens()); // the phone's stand-in: the game calls its screens
    services.setOwnScreens(false);
    EXPECT_FALSE(services.hasOwnScreens());
    // FakeServices does not override hasOwnScreens, so this checks the default of the interface
    // itself.
    EXPECT_TRUE(FakeServicesHaveOwnScreens());
}

TEST(LocalGamesServicesSetup, InitUsesTheEngineDataFolder) {
    ScratchFolder folder;
    // The writable path is shared by the whole process, so it is put back for the tests that
    // follow.
    const std::string previousPath = engine::FileUtils::get().getWritablePath();
    engine::FileUtils::get().setWritablePath(folder.path());
    {
        LocalGamesServices services;
        services.init();
        services.signIn();
        services.unlockAchievement("basics");
    }
    engine::FileUtils::get().setWritablePath(previousPath);
    LocalGamesServices reopened;
    reopened.openInFolder(folder.path());
    EXPECT_TRUE(reopened.isAchievementUnlocked("basics"));
}

// Overrides just enough to be created; hasOwnScreens is left to the base class on purpose of the
// test above.
struct FakeServices : engine::GamesServices {
    void init() override {}
    void setListener(engine::GamesServicesListener*) override {}
    void signIn() override {}
    bool isSignedIn() const override { return true; }
    void unlockAchievement(const std::string&) override {}
    void submitScore(const std::string&, int64_t) override {}
    void showAchievements() override {}
    void showAllLeaderboards() override {}
};

bool FakeServicesHaveOwnScreens() {
    return FakeServices().hasOwnScreens();
}

TEST(GamesServicesAccessor, TheAppCanReplaceTheSharedInstance) {
    engine::GamesServices* local = &engine::gamesServices();
    EXPECT_NE(dynamic_cast<LocalGamesServices*>(local), nullptr);
    auto fake = std::make_unique<FakeServices>();
    FakeServices* installed = fake.get();
    // Ownership of the replaced instance comes back here, which keeps it alive and the raw pointer
    // to it valid until it is installed again.
    std::unique_ptr<engine::GamesServices> previous = engine::replaceGamesServices(std::move(fake));
    EXPECT_EQ(previous.get(), local);
    EXPECT_EQ(&engine::gamesServices(), installed);
    // The returned fake is discarded and destroyed at once, so its raw pointer must not be used
    // after this.
    engine::replaceGamesServices(std::move(previous));
    EXPECT_EQ(&engine::gamesServices(), local);
}

TEST(AnalyticsStub, InitLogsOnce) {
    std::vector<std::string> lines;
    engine::LogSink previous =
        engine::setLogSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    engine::Analytics::init();
    engine::Analytics::init();
    // The sink refers to the local vector, so the earlier one is restored before that goes out of
    // scope.
    engine::setLogSink(previous);
    EXPECT_TRUE(engine::Analytics::isInitialised());
    EXPECT_EQ(lines.size(), 1u);
}

} // namespace
