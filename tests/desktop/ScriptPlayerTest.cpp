// Replaying a simulator script in the window: set-up lines are taken before the window opens,
// the rest becomes pointer events on the script's clock, frame by frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ScriptPlayer.h"

namespace {

using desktop::ScriptPlayer;

// A script that does not parse is reported with its line and message, but the failure is
// non-fatal: the test goes on with an empty command list, so later expectations will probably fail
// too. Look at the first message.
std::vector<sim::Command> parse(const std::string& text) {
    sim::ScriptError error;
    auto commands = sim::parseScript(text, error);
    EXPECT_TRUE(commands) << "line " << error.line << ": " << error.message;
    return commands ? *commands : std::vector<sim::Command>{};
}

// Records what the script asks of the window.
class RecordingTarget : public desktop::ScriptTarget {
public:
    // One string per call, in call order. Tests compare the whole list, so an extra, missing or
    // reordered call fails them as surely as a wrong argument.
    std::vector<std::string> events;
    bool levelsStart = true;

    // Coordinates are rounded to whole numbers, so a position worked out from fractions of a
    // second, such as 49.999, still reads as 50 and the expected strings stay exact.
    static std::string at(const char* what, engine::Vec2 p) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s %.0f,%.0f", what, static_cast<double>(p.x),
                      static_cast<double>(p.y));
        return buffer;
    }
    void pointerDown(engine::Vec2 p) override { events.push_back(at("down", p)); }
    void pointerMove(engine::Vec2 p) override { events.push_back(at("move", p)); }
    void pointerUp(engine::Vec2 p) override { events.push_back(at("up", p)); }
    void backKey() override { events.push_back("back"); }
    void key(const std::string& name) override { events.push_back("key " + name); }
    // The path is the same whatever the direction, and runs straight down. A "swipe left" that
    // yields these points proves the player follows the path it is given and does not work out its
    // own.
    std::pair<engine::Vec2, engine::Vec2> swipePath(int direction) override {
        events.push_back("swipe " + std::to_string(direction));
        return {engine::Vec2(100, 100), engine::Vec2(100, 200)};
    }
    bool startLevel(int index) override {
        events.push_back("level " + std::to_string(index));
        return levelsStart;
    }
    bool startEndless(int goalType) override {
        events.push_back("endless " + std::to_string(goalType));
        return true;
    }
    // Refuses every slot, after recording the request, which gives the failure test its game that
    // cannot start.
    bool startDaily(int slot) override {
        events.push_back("daily " + std::to_string(slot));
        return false;
    }
    void answerDate(int y, int m, int d) override {
        events.push_back("date " + std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d));
    }
    void failDate() override { events.push_back("date-fail"); }
    void enterBackground() override { events.push_back("background"); }
    void enterForeground() override { events.push_back("foreground"); }
    // The flag is raised here but lowered only by the test itself, which thereby plays the part of
    // the frame being drawn.
    void dump() override {
        events.push_back("dump");
        if (picturesAtDumps) pictureWaiting = true;
    }
    // While this is true the player leaves the remaining commands alone, even on later frames.
    bool holdsScript() const override { return pictureWaiting; }

    /// Each dump asks for a picture of the next frame, as --shot-at-dumps does.
    bool picturesAtDumps = false;
    bool pictureWaiting = false;
};

TEST(ScriptPlan, SetUpLinesAreTakenOutBeforeTheGameStarts) {
    desktop::ScriptSetup setup;
    std::vector<sim::Command> run;
    std::string error;
    ASSERT_TRUE(desktop::planScript(parse("seed 42\nsize 720 1280\nlang de\ndata-dir /tmp/x\n"
                                          "host-missing getLang showQuitAlert\nsetting oeerf001 int 3\n"
                                          "start\ntap 1 2\ndate 2024 3 5\ndump\n"),
                                    setup, run, error))
        << error;
    EXPECT_EQ(setup.seed, 42u);
    EXPECT_EQ(*setup.size, engine::Size(720, 1280));
    EXPECT_EQ(setup.language, "de");
    EXPECT_EQ(setup.dataDir, "/tmp/x");
    EXPECT_EQ(setup.missingMethods, (std::vector<std::string>{"getLang", "showQuitAlert"}));
    // Fatal on purpose: the next check indexes the first element, which must exist.
    ASSERT_EQ(setup.settings.size(), 1u);
    EXPECT_EQ(setup.settings[0], (std::vector<std::string>{"oeerf001", "int", "3"}));
    // Set because the script holds a date line. That line is also kept as a command, so run holds
    // tap, date and dump.
    EXPECT_TRUE(setup.answersDates);
    ASSERT_EQ(run.size(), 3u); // start only marks where the game runs
    EXPECT_EQ(run[0].kind, sim::CommandKind::Tap);
}

TEST(ScriptPlan, ASetUpLineAfterTheStartIsRefusedWithItsLine) {
    desktop::ScriptSetup setup;
    std::vector<sim::Command> run;
    std::string error;
    EXPECT_FALSE(desktop::planScript(parse("tap 1 2\n\nseed 3\n"), setup, run, error));
    EXPECT_EQ(error, "line 3: set-up line after start");
    EXPECT_FALSE(setup.answersDates);
}

TEST(ScriptPlayer, TapsBackKeysAndDumpsHappenInOrderWithinOneFrame) {
    RecordingTarget target;
    ScriptPlayer player(parse("tap 10 20\nback\nkey tab\nkey enter\ndump\n"));
    // With no wait or drag, the whole script runs in a single call, and that same call already
    // reports Finished.
    EXPECT_EQ(player.advance(0.0, target), ScriptPlayer::Status::Finished);
    EXPECT_EQ(target.events,
              (std::vector<std::string>{"down 10,20", "up 10,20", "back", "key tab", "key enter", "dump"}));
}

TEST(ScriptPlayer, WaitsRunOnTheScriptsClock) {
    RecordingTarget target;
    ScriptPlayer player(parse("wait 1\ndump\nwait 0.5\ndump\n"));
    EXPECT_EQ(player.advance(0.0, target), ScriptPlayer::Status::Running);
    EXPECT_EQ(player.advance(0.99, target), ScriptPlayer::Status::Running);
    EXPECT_TRUE(target.events.empty());
    // Reaching the due time exactly is enough. The same call runs the first dump and begins the
    // second wait, hence still Running.
    EXPECT_EQ(player.advance(1.0, target), ScriptPlayer::Status::Running);
    EXPECT_EQ(target.events.size(), 1u);
    // The second wait counts from the frame the first one ended on.
    EXPECT_EQ(player.advance(1.49, target), ScriptPlayer::Status::Running);
    // Due at 1.0 + 0.5 = 1.5. These values are exact in binary, so the boundary can be tested
    // without a tolerance.
    EXPECT_EQ(player.advance(1.5, target), ScriptPlayer::Status::Finished);
    EXPECT_EQ(target.events, (std::vector<std::string>{"dump", "dump"}));
}

TEST(ScriptPlayer, LinesAfterADumpWaitForItsPictureToBeDrawn) {
    RecordingTarget target;
    target.picturesAtDumps = true;
    ScriptPlayer player(parse("tap 1 1\ndump\ntap 2 2\ndump\nback\n"));
    // Running although the script has no waits: the dump raised the flag, which holds back the
    // second tap.
    EXPECT_EQ(player.advance(0.0, target), ScriptPlayer::Status::Running);
    EXPECT_EQ(target.events, (std::vector<std::string>{"down 1,1", "up 1,1", "dump"}));
    // Frames go by without the picture: the tap stays out of the frame it shows.
    EXPECT_EQ(player.advance(0.5, target), ScriptPlayer::Status::Running);
    EXPECT_EQ(target.events.size(), 3u);
    target.pictureWaiting = false;
    // Once released, the player goes on to the next dump and is held again there, so "back" needs
    // another release.
    EXPECT_EQ(player.advance(0.6, target), ScriptPlayer::Status::Running);
    EXPECT_EQ(target.events,
              (std::vector<std::string>{"down 1,1", "up 1,1", "dump", "down 2,2", "up 2,2", "dump"}));
    target.pictureWaiting = false;
    EXPECT_EQ(player.advance(0.7, target), ScriptPlayer::Status::Finished);
    EXPECT_EQ(target.events.back(), "back");
}

TEST(ScriptPlayer, ADragMovesEveryFrameAndLiftsAtItsEnd) {
    RecordingTarget target;
    ScriptPlayer player(parse("drag 0 0 100 0 0.2\ndump\n"));
    // The clock is already at 1.0 when the drag begins, so its 0.2 seconds must count from this
    // frame, not from zero. The first frame gives both a down and a move at the starting point.
    player.advance(1.0, target);
    // 0.1 of 0.2 seconds is half the way, so x is 50.
    player.advance(1.1, target);
    EXPECT_EQ(target.events, (std::vector<std::string>{"down 0,0", "move 0,0", "move 50,0"}));
    // This frame falls past the end at 1.2. The position stops at 100 instead of running on to
    // 125, and the lift and the dump follow in the same frame.
    EXPECT_EQ(player.advance(1.25, target), ScriptPlayer::Status::Finished);
    EXPECT_EQ(target.events, (std::vector<std::string>{"down 0,0", "move 0,0", "move 50,0", "move 100,0",
                                                       "up 100,0", "dump"}));
}

TEST(ScriptPlayer, ASwipeIsADragAlongTheWindowsSwipePath) {
    RecordingTarget target;
    ScriptPlayer player(parse("swipe left\n"));
    player.advance(0.0, target);
    // The first frame was at 0.0, so this one lands exactly on the swipe's end, which must already
    // complete it.
    EXPECT_EQ(player.advance(ScriptPlayer::kSwipeSeconds, target), ScriptPlayer::Status::Finished);
    EXPECT_EQ(target.events, (std::vector<std::string>{"swipe 3", "down 100,100", "move 100,100",
                                                       "move 100,200", "up 100,200"}));
}

TEST(ScriptPlayer, GameShortcutsAndHostAnswersReachTheTarget) {
    RecordingTarget target;
    ScriptPlayer player(parse("level 9\nendless 3\ndate 2024 2 29\ndate-fail\nbackground\nforeground\n"));
    EXPECT_EQ(player.advance(0.0, target), ScriptPlayer::Status::Finished);
    EXPECT_EQ(target.events, (std::vector<std::string>{"level 9", "endless 3", "date 2024-2-29", "date-fail",
                                                       "background", "foreground"}));
}

TEST(ScriptPlayer, AGameThatCannotStartStopsTheScriptNamingTheLine) {
    RecordingTarget target;
    ScriptPlayer player(parse("dump\n# comment\ndaily 2\ndump\n"));
    EXPECT_EQ(player.advance(0.0, target), ScriptPlayer::Status::Failed);
    EXPECT_EQ(player.error(), "line 3: no daily level can be started here");
    EXPECT_EQ(target.events, (std::vector<std::string>{"dump", "daily 2"}));
    // Nothing more runs once it has failed.
    EXPECT_EQ(player.advance(5.0, target), ScriptPlayer::Status::Failed);
    // Still two events: the refused daily was not tried again and the last dump was never reached.
    EXPECT_EQ(target.events.size(), 2u);
}

} // namespace
