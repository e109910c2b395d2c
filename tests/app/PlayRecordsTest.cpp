// The records store: games won and lost per mode, clears, perfect 11s and the longest streak,
// kept across a restart in a file of its own, and a damaged file read as none.
#include "saved/PlayRecords.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "support/GameFixture.h"

namespace {

using Mode = PlayRecords::Mode;

// Gives each test a scratch folder and a store already opened in it, with log lines caught in
// `log`. A restart is played by opening a second PlayRecords on the same folder: the two objects
// share nothing but the file, so whatever the second one reports has been written and read back.
class PlayRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink is swapped before the store opens, so lines logged while opening are caught
        // too. The lambda holds `this`, so TearDown has to put the old sink back before the
        // fixture is destroyed.
        previous_ =
            engine::setLogSink([this](engine::LogLevel, const std::string& line) { log.push_back(line); });
        records.openInFolder(folder.path());
    }
    void TearDown() override { engine::setLogSink(previous_); }
    std::string file() const { return folder.path() + "/" + PlayRecords::fileName; }

    gametest::ScratchFolder folder;
    PlayRecords records;
    std::vector<std::string> log;

private:
    engine::LogSink previous_;
};

TEST_F(PlayRecordsTest, CountsEachModesGamesClearsAndTheLongestStreakAndKeepsThemAcrossARestart) {
    records.countGame(Mode::Campaign, true);
    records.countGame(Mode::Campaign, false);
    records.countGame(Mode::Campaign, true);
    records.countGame(Mode::Daily, true);
    records.countGame(Mode::Rebound, false);
    records.countGame(Mode::Rebound, false);
    for (bool perfect : {false, true, false, true, true})
        records.countClear(perfect);
    for (int streak : {2, 5, 1, 3}) // a broken streak does not shorten the longest
        records.noteStreak(streak);
    // A game end writes the file by itself, but these clears and streaks come after the last game,
    // so they are flushed before the second store reads.
    ASSERT_TRUE(records.flush());

    PlayRecords reread; // what the next launch reads
    reread.openInFolder(folder.path());
    struct Expected {
        Mode mode;
        int played, won, lost;
    };
    // Classic and Detonator were never counted and have to stay at zero, which shows that one
    // mode's games do not land in another's.
    for (const Expected& e :
         {Expected{Mode::Campaign, 3, 2, 1}, Expected{Mode::Daily, 1, 1, 0}, Expected{Mode::Classic, 0, 0, 0},
          Expected{Mode::Rebound, 2, 0, 2}, Expected{Mode::Detonator, 0, 0, 0}}) {
        SCOPED_TRACE(static_cast<int>(e.mode));
        EXPECT_EQ(reread.played(e.mode), e.played);
        EXPECT_EQ(reread.won(e.mode), e.won);
        EXPECT_EQ(reread.lost(e.mode), e.lost);
    }
    EXPECT_EQ(reread.clears(), 5);
    EXPECT_EQ(reread.perfectClears(), 3);
    EXPECT_EQ(reread.longestStreak(), 5);
}

TEST_F(PlayRecordsTest, AGameEndIsOnDiskAtOnceAndClearsGoWithIt) {
    // Counted before the game, so the write made by the game end has to carry it. `records` is
    // still alive when the file is read again, so its destructor cannot have done the saving.
    records.countClear(true);
    records.countGame(Mode::Classic, false); // no flush of its own needed
    PlayRecords reread;
    reread.openInFolder(folder.path());
    EXPECT_EQ(reread.lost(Mode::Classic), 1);
    EXPECT_EQ(reread.clears(), 1);
}

TEST_F(PlayRecordsTest, ADamagedFileReadsAsNoRecordsWithOneLogLine) {
    std::ofstream(file(), std::ios::binary) << "this is no records file\x01\x02";
    // Drops whatever SetUp's own open logged, so the single line expected below belongs to
    // `reread`.
    log.clear();
    PlayRecords reread;
    reread.openInFolder(folder.path());
    for (Mode mode : PlayRecords::modes)
        EXPECT_EQ(reread.played(mode), 0);
    EXPECT_EQ(reread.clears(), 0);
    EXPECT_EQ(log.size(), 1u) << (log.empty() ? "" : log.front());
    // And it is usable: the next game is counted and kept.
    reread.countGame(Mode::Daily, true);
    PlayRecords again;
    again.openInFolder(folder.path());
    EXPECT_EQ(again.won(Mode::Daily), 1);
}

TEST_F(PlayRecordsTest, AMissingFileIsNoRecordsAndSaysNothing) {
    log.clear();
    PlayRecords fresh;
    fresh.openInFolder(folder.path() + "/not-made-yet");
    EXPECT_EQ(fresh.played(Mode::Campaign), 0);
    EXPECT_EQ(fresh.longestStreak(), 0);
    EXPECT_TRUE(log.empty());
}

TEST(PlayRecordsMode, FollowsTheSelection) {
    struct Case {
        bool endless;
        int32_t endlessGoalType;
        bool daily;
        Mode mode;
    };
    // The goal type picks among the endless modes: 3 is Rebound, 5 is Detonator, while 0 and 7
    // both give Classic. In the last row endless wins over daily.
    for (const Case& c : {Case{false, 0, false, Mode::Campaign}, Case{false, 0, true, Mode::Daily},
                          Case{true, 0, false, Mode::Classic}, Case{true, 3, false, Mode::Rebound},
                          Case{true, 5, false, Mode::Detonator}, Case{true, 7, false, Mode::Classic},
                          Case{true, 3, true, Mode::Rebound}}) {
        SCOPED_TRACE(std::to_string(c.endlessGoalType));
        EXPECT_EQ(PlayRecords::modeOf(c.endless, c.endlessGoalType, c.daily), c.mode);
    }
}

} // namespace
