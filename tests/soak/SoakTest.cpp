// The soak: hundreds of games of random input with the game's invariants checked after every
// frame, and the checker itself shown to catch each kind of broken state. scripts/soak runs the
// same soak for longer.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "SceneProbe.h"
#include "Simulator.h"
#include "Soak.h"
#include "board/NotificationQueue.h"
#include "board/PlayScene.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "menus/TitleScene.h"
#include "rules/BoardState.h"
#include "tile/GameTile.h"

namespace {

// The checker's cases forge a notification no path of the game shows; the scene only offers a
// read-only look, so the forgery writes through it on purpose.
void forgeShownNotification(PlayScene& scene, const char* text) {
    const_cast<NotificationQueue&>(scene.probe().notifications).shown.push_back(text);
}

// The keys of one object in the soak's statistics line: "goalTypes":{"0":3,"4":1} -> {0, 4}.
std::set<int> keysOf(const std::string& json, const std::string& object) {
    // An object the line lacks, or an empty one, gives an empty set, so a caller's comparison
    // fails instead of throwing.
    std::set<int> keys;
    const size_t at = json.find("\"" + object + "\":{");
    if (at == std::string::npos) return keys;
    // The first closing brace ends the object, so this holds only for flat objects, with no object
    // nested inside.
    const size_t end = json.find('}', at);
    // The search starts at the opening brace, which lies object.size() + 3 past the match. For
    // "goalTypes" that is 12 characters on, so the first quote found opens the first key and not
    // the object's own name.
    for (size_t quote = json.find('"', at + object.size() + 3); quote < end;
         quote = json.find('"', quote + 1)) {
        const size_t close = json.find('"', quote + 1);
        keys.insert(std::stoi(json.substr(quote + 1, close - quote - 1)));
        // Moves on to the closing quote, so that the loop's step finds the next key's opening
        // quote. The counts between are bare numbers and hold no quotes.
        quote = close;
    }
    return keys;
}

// Reads the number right behind the first "key": in the line; stoi stops at the comma or brace
// after it. With "games":100 the digits start 8 characters past the match. A missing key answers
// -1, which fails both the equality and the greater-than-zero checks below.
int numberOf(const std::string& json, const std::string& key) {
    const size_t at = json.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::stoi(json.substr(at + key.size() + 3));
}

class SoakRun : public testing::TestWithParam<uint32_t> {};

// Two seeds of 100 games each, so the run shares two cores; scripts/soak runs thousands.
TEST_P(SoakRun, HundredGamesKeepEveryInvariantAfterEveryFrame) {
    sim::SoakOptions options;
    options.games = 100;
    options.seed = GetParam();
    std::ostringstream out, err;
    // The soak answers 0 when no invariant broke. Otherwise its error text becomes the failure
    // message, and the statistics are not looked at.
    ASSERT_EQ(sim::runSoak(options, out, err), 0) << err.str();
    const std::string stats = out.str();
    std::printf("%s", stats.c_str());
    EXPECT_EQ(numberOf(stats, "games"), 100);
    EXPECT_GT(numberOf(stats, "daily"), 0);
    EXPECT_EQ(keysOf(stats, "endlessModes"), (std::set<int>{0, 3, 5}));
    // Most of the campaign's 17 goal types in each run.
    EXPECT_GE(keysOf(stats, "goalTypes").size(), 12u) << stats;
    EXPECT_GT(numberOf(stats, "wins"), 0);
    EXPECT_GT(numberOf(stats, "losses"), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoakRun, testing::Values(1u, 2u));

// --- The checker catches what it is there to catch ------------------------------------------------

class InvariantCheckerTest : public testing::Test {
protected:
    /// A fresh game on a live board, checked once and found sound.
    void SetUp() override {
        simulator.reset(); // the old one first: one engine at a time
        simulator = std::make_unique<sim::Simulator>();
        simulator->setSeed(7);
        ASSERT_TRUE(simulator->start());
        simulator->wait(2.0);
        ASSERT_TRUE(simulator->startLevel(20));
        simulator->wait(0.5);
        scene = dynamic_cast<PlayScene*>(engine::Director::get().getRunningScene());
        ASSERT_NE(scene, nullptr);
        scene->startPlayAtOnce();
        checker = sim::InvariantChecker();
        now = simulator->backend()->now();
        ASSERT_EQ(checker.check(now, true), "");
    }
    std::string checkAgain(double later = 1.0 / 60.0) {
        now += later;
        return checker.check(now, true);
    }

    std::unique_ptr<sim::Simulator> simulator;
    sim::InvariantChecker checker;
    PlayScene* scene = nullptr;
    double now = 0.0;
};

TEST_F(InvariantCheckerTest, EachKindOfBrokenStateIsReported) {
    struct Case {
        const char* name;
        std::function<void(PlayScene&)> breakIt;
        const char* reported;
    };
    const Case cases[] = {
        {"number past 9", [](PlayScene& s) { s.probe().view.rowUp[0]->tileNumber = 12; }, "out of range"},
        {"star with a number",
         [](PlayScene& s) {
             s.probe().view.rowLeft[2]->isStar = true;
             s.probe().view.rowLeft[2]->tileNumber = 3;
         },
         "special tile with a number"},
        {"label behind its row", [](PlayScene& s) { s.probe().view.rowRight[0]->setTileNumber(4, false); },
         "label shows"},
        {"tile behind the board", [](PlayScene& s) { s.board.row(PlayScene::Left)[3].setStuck(true); },
         "shows another tile than the board holds"},
        {"lock without its icon", [](PlayScene& s) { s.setDirectionLocked(PlayScene::Down, true); },
         "locked without its lock icon"},
        {"icon on an open row", [](PlayScene& s) { s.probe().view.lockIconLeft->setVisible(true); },
         "lock icon but is open"},
        {"two notifications at once",
         [](PlayScene& s) {
             forgeShownNotification(s, "NICE!");
             forgeShownNotification(s, "+300");
         },
         "notifications started in one frame"},
        {"missing asset", [](PlayScene&) { engine::reportMissingAsset("sprite frame", "noSuchFrame.png"); },
         "missing assets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (HasFatalFailure()) return;
        c.breakIt(*scene);
        EXPECT_NE(checkAgain().find(c.reported), std::string::npos);
    }
}

TEST_F(InvariantCheckerTest, ChangesOverTimeAreReported) {
    scene->board.score.goalProgress = 500;
    EXPECT_EQ(checkAgain(), "");
    scene->board.score.goalProgress = 400;
    EXPECT_NE(checkAgain().find("goal progress went down"), std::string::npos);

    SetUp();
    forgeShownNotification(*scene, "NICE!");
    EXPECT_EQ(checkAgain(), "");
    forgeShownNotification(*scene, "GREAT!");
    EXPECT_NE(checkAgain(0.5).find("over it"), std::string::npos);

    SetUp();
    scene->inputEnabled = false;
    for (int second = 0; second < 30; ++second)
        ASSERT_EQ(checkAgain(1.0), "") << "a move may take a while";
    EXPECT_NE(checkAgain(1.0).find("input held back"), std::string::npos);
    // Time in the background is not the game's.
    SetUp();
    scene->inputEnabled = false;
    for (int second = 0; second < 40; ++second)
        ASSERT_EQ(checker.check(now += 1.0, false), "");
}

} // namespace
