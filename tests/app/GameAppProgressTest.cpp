/*
 * Checks how the app turns stored numbers into a player level and achievement requests, and when
 * it signs in to the games services. Tests write raw values to the key store, call the app, then
 * read the store and the calls the local games services received. The player level is the value
 * under oeerf003 divided by 7 and held within 0 to 99. The sign-in state under oeerf008 decides
 * whether a start signs in, so cases that need a certain state at launch set it in beforeLaunch().
 */
#include <climits>

#include "support/GameFixture.h"

namespace {

using Kind = engine::GamesServicesCall::Kind;

class GameAppProgress : public GameFixture {
protected:
    // Achievement names asked to unlock since the last clear, in order.
    std::vector<std::string> unlockRequests() const {
        std::vector<std::string> names;
        for (const auto& call : gamesServices->calls())
            if (call.kind == Kind::UnlockAchievement) names.push_back(call.name);
        return names;
    }
    // Covers the current run only: the count begins again with restartApp(), so a second start
    // that signs in gives 1, not 2.
    int signInRequests() const {
        int n = 0;
        for (const auto& call : gamesServices->calls())
            n += call.kind == Kind::SignIn ? 1 : 0;
        return n;
    }
    // Writes past the app straight into the store. No restart is needed, because the level is read
    // from the store when asked for.
    void setStored(const char* key, int32_t value) { store().setInt(key, value); }
};

// Whole-number division: 20 / 7 gives 2 with 6 left over, and 693 / 7 gives 99, the top level.
TEST_F(GameAppProgress, PlayerLevelIsTheStoredValueOverSeven) {
    EXPECT_EQ(app->getSaveFileLevel(), 0);
    setStored("oeerf003", 20);
    EXPECT_EQ(app->getSaveFileLevel(), 2);
    setStored("oeerf003", 693);
    EXPECT_EQ(app->getSaveFileLevel(), 99);
}

TEST_F(GameAppProgress, CompletingTheFrontierFrom20Writes21) {
    setStored("oeerf003", 20);
    gamesServices->clearCalls();
    // The new value is built from the level, not by adding 7 to what is stored: 20 is level 2, so
    // (2 + 1) * 7 = 21, where 20 + 7 would be 27.
    app->incrementSaveFileLevel();
    EXPECT_EQ(store().getInt("oeerf003", -1), 21);
    EXPECT_EQ(app->getSaveFileLevel(), 3);
    EXPECT_EQ(unlockRequests(), std::vector<std::string>{"basics"});
    EXPECT_FALSE(store().isDirty()) << "written and flushed";
}

TEST_F(GameAppProgress, EachLevelAchievementUnlocksOnceAtItsLevel) {
    struct Case {
        int32_t oldLevel;
        const char* achievement; // null: none
    };
    // The step that reaches a level asks for its achievement: 9 becomes 10 and gives level10, 10
    // becomes 11 and gives nothing. basics belongs to level 3, and 97 is empty because it leads to
    // 98.
    for (Case c : {Case{0, nullptr}, Case{1, nullptr}, Case{2, "basics"}, Case{3, nullptr},
                   Case{9, "level10"}, Case{10, nullptr}, Case{19, "level20"}, Case{29, "level30"},
                   Case{39, "level40"}, Case{49, "level50"}, Case{59, "level60"}, Case{69, "level70"},
                   Case{79, "level80"}, Case{89, "level90"}, Case{97, nullptr}, Case{98, "level99"}}) {
        setStored("oeerf003", c.oldLevel * 7);
        gamesServices->clearCalls();
        app->incrementSaveFileLevel();
        EXPECT_EQ(store().getInt("oeerf003", -1), (c.oldLevel + 1) * 7) << c.oldLevel;
        std::vector<std::string> expected;
        if (c.achievement) expected.push_back(c.achievement);
        EXPECT_EQ(unlockRequests(), expected) << c.oldLevel;
    }
}

// The level is clamped before it is counted up. INT_MAX reads as 99 and writes (99 + 1) * 7 = 700;
// -40 reads as 0 and writes 7.
TEST_F(GameAppProgress, DamagedPlayerLevelNeitherOverflowsNorLeavesTheCampaign) {
    setStored("oeerf003", INT_MAX);
    EXPECT_EQ(app->getSaveFileLevel(), 99);
    app->incrementSaveFileLevel();
    EXPECT_EQ(store().getInt("oeerf003", -1), 700);
    setStored("oeerf003", -40);
    EXPECT_EQ(app->getSaveFileLevel(), 0);
    app->incrementSaveFileLevel();
    EXPECT_EQ(store().getInt("oeerf003", -1), 7);
}

struct RecheckCase {
    // The raw stored number, seven times the level, and not the level itself.
    int32_t playerValue;
    int32_t classic;
    int32_t rebound;
    int32_t detonator;
    std::vector<std::string> unlocked;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RecheckCase.
void PrintTo(const RecheckCase& c, std::ostream* out) {
    *out << "{player value " << c.playerValue << ", classic " << c.classic << ", rebound " << c.rebound
         << ", detonator " << c.detonator << ": " << c.unlocked.size() << " unlocked}";
}

class Recheck : public GameAppProgress, public ::testing::WithParamInterface<RecheckCase> {};

// Requests are cumulative: 200000 asks for the good, great and amazing achievements, not just the
// highest. Their order is compared too.
TEST_P(Recheck, UnlocksTheCascadeOfWhatTheStoredValuesEarned) {
    const RecheckCase& c = GetParam();
    setStored("oeerf003", c.playerValue);
    setStored("oeerf005", c.classic);
    setStored("oeerf006", c.rebound);
    setStored("oeerf007", c.detonator);
    gamesServices->clearCalls();
    app->recheckAchievements();
    EXPECT_EQ(unlockRequests(), c.unlocked);
    // Nothing is remembered: a second recheck asks again for the same.
    gamesServices->clearCalls();
    app->recheckAchievements();
    EXPECT_EQ(unlockRequests(), c.unlocked);
}

// What level 98 earns: 692 / 7 is 98 with 6 left over. level99 is left out so that the row for 693
// can add it.
const std::vector<std::string> campaignUpTo98 = {"basics",  "level10", "level20", "level30", "level40",
                                                 "level50", "level60", "level70", "level80", "level90"};

// Takes the first list by value, so the shared campaignUpTo98 stays as it is.
std::vector<std::string> plus(std::vector<std::string> list, const std::vector<std::string>& more) {
    list.insert(list.end(), more.begin(), more.end());
    return list;
}

// Many rows sit on either side of a limit: 20 and 21 for basics, 69 and 70 for level10, 49999 and
// 50000 for the first classic one. Numbers follow the field order of RecheckCase, so in the mixed
// row 100000 is rebound and 200000 detonator, although detonator is asked for first.
INSTANTIATE_TEST_SUITE_P(
    StoredValues, Recheck,
    ::testing::Values(RecheckCase{0, 0, 0, 0, {}}, RecheckCase{20, 0, 0, 0, {}},
                      RecheckCase{21, 0, 0, 0, {"basics"}}, RecheckCase{69, 0, 0, 0, {"basics"}},
                      RecheckCase{70, 0, 0, 0, {"basics", "level10"}},
                      RecheckCase{692, 0, 0, 0, campaignUpTo98},
                      RecheckCase{693, 0, 0, 0, plus(campaignUpTo98, {"level99"})},
                      RecheckCase{0, 49999, 49999, 49999, {}}, RecheckCase{0, 50000, 0, 0, {"classicGood"}},
                      RecheckCase{0, 100000, 0, 0, {"classicGood", "classicGreat"}},
                      RecheckCase{0, 199999, 0, 0, {"classicGood", "classicGreat"}},
                      RecheckCase{0, 200000, 0, 0, {"classicGood", "classicGreat", "classicAmazing"}},
                      // Order: campaign, then CLASSIC, DETONATOR, REBOUND.
                      RecheckCase{21,
                                  50000,
                                  100000,
                                  200000,
                                  {"basics", "classicGood", "detonatorGood", "detonatorGreat",
                                   "detonatorAmazing", "reboundGood", "reboundGreat"}},
                      RecheckCase{-5, INT_MIN, -1, 0, {}}));

// State 2 is what the first start left behind. 1002 and 0 are status codes that must not move it.
TEST_F(GameAppProgress, OtherListenerReportsDoNothing) {
    size_t stored = store().contents().size();
    app->onScoreSubmitted("classic", 10);
    app->onAchievementUnlocked("basics");
    app->onIncrementalAchievementStep("basics", 1);
    app->onIncrementalAchievementUnlocked("basics");
    app->onConnectionStatusChanged(1002);
    app->onConnectionStatusChanged(0);
    EXPECT_EQ(store().contents().size(), stored);
    EXPECT_EQ(store().getInt("oeerf008", -1), 2);
}

// --- Sign-in state --------------------------------------------------------------------------

TEST_F(GameAppProgress, FirstStartSignsInOnceAndAConnectionMeansAutomaticSignIn) {
    // The local plug-in connects: state 0 -> 1 (written before asking) -> 2 (connected).
    EXPECT_EQ(signInRequests(), 1);
    EXPECT_EQ(store().getInt("oeerf008", -1), 2);
    EXPECT_TRUE(gamesServices->isSignedIn());

    restartApp();
    EXPECT_EQ(signInRequests(), 1) << "state 2 signs in at every start";
    EXPECT_EQ(store().getInt("oeerf008", -1), 2);

    // A disconnection takes the state from 2 back to 1, where a start does not ask. A later
    // connection lifts it to 2 and brings the automatic sign-in back.
    app->onConnectionStatusChanged(engine::gamesServicesDisconnected);
    EXPECT_EQ(store().getInt("oeerf008", -1), 1);
    restartApp();
    EXPECT_EQ(signInRequests(), 0) << "after a disconnection the start does not sign in";
    EXPECT_EQ(store().getInt("oeerf008", -1), 1);

    app->onConnectionStatusChanged(engine::gamesServicesConnected);
    EXPECT_EQ(store().getInt("oeerf008", -1), 2);
    restartApp();
    EXPECT_EQ(signInRequests(), 1);
}

class FirstSignInFails : public GameAppProgress {
protected:
    // Has to be set before launch, since the first sign-in is part of launching.
    void beforeLaunch() override { gamesServices->setSignInFails(true); }
};

TEST_F(FirstSignInFails, ThePlayerIsNotAskedAgainAtStart) {
    EXPECT_EQ(signInRequests(), 1);
    // The state became 1 before the request was made, and no connection followed to lift it to 2.
    // The next start finds 1 and stays quiet.
    EXPECT_EQ(store().getInt("oeerf008", -1), 1);
    EXPECT_FALSE(gamesServices->isSignedIn());
    restartApp();
    EXPECT_EQ(signInRequests(), 0);
    EXPECT_EQ(store().getInt("oeerf008", -1), 1);
}

class StartWithSignInState : public GameAppProgress, public ::testing::WithParamInterface<int32_t> {
protected:
    void beforeLaunch() override {
        store().setInt("oeerf008", GetParam());
        store().flush();
    }
};

TEST_P(StartWithSignInState, OnlyStatesZeroAndTwoSignIn) {
    int32_t state = GetParam();
    // Both signing states end at 2, because the local services connect. 1, 3 and -1 are left as
    // they were, not normalised.
    bool signsIn = state == 0 || state == 2;
    EXPECT_EQ(signInRequests(), signsIn ? 1 : 0);
    EXPECT_EQ(gamesServices->calls().front().kind, Kind::Init);
    EXPECT_EQ(store().getInt("oeerf008", -1), signsIn ? 2 : state);
}

INSTANTIATE_TEST_SUITE_P(States, StartWithSignInState, ::testing::Values(0, 1, 2, 3, -1));

TEST_F(GameAppProgress, TheAppIsTheListenerUntilItIsDestroyed) {
    // Put back to 1 so that a connection report reaching an app would show as a change to 2.
    store().setInt("oeerf008", 1);
    destroyGameApp();
    app = nullptr;
    // No listener any more: a report must not reach the destroyed app.
    gamesServices->signIn();
    EXPECT_EQ(store().getInt("oeerf008", -1), 1);
}

} // namespace
