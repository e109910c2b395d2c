// The game in a real window on a virtual X server: swipes made with the X pointer and the
// arrow keys place tiles, the screenshot shows the board the right way up, a resized window
// still takes the pointer where the board is, the host's dialogs never block a scripted run,
// and closing the game keeps the player's settings. Skipped only where there is no Xvfb or no
// desktop build.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "MiniJson.h"
#include "VirtualDisplay.h"
#include "engine/graphics/PngImage.h"
#include "engine/storage/SettingsStore.h"
#include "support/GameFixture.h"

#ifdef NUMBREL_DESKTOP_BINARY

namespace {

using testjson::Value;

struct Rgb {
    int r, g, b;
};

class DesktopWindow : public testproc::WindowSuite {
protected:
    std::string file(const std::string& name) const { return scratch.path() + "/" + name; }
    void writeFile(const std::string& name, const std::string& text) const {
        std::ofstream(file(name)) << text;
    }
    std::string log() const {
        std::ifstream in(file("numbrel.log"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    testproc::ChildProcess::Options withDisplay() const {
        testproc::ChildProcess::Options options;
        options.environment = {"DISPLAY=" + displayName()};
        return options;
    }
    bool startGame(const std::vector<std::string>& extra) {
        std::vector<std::string> argv = {NUMBREL_DESKTOP_BINARY, "--size", "540x960", "--data-dir",
                                         file("data"),           "--seed", "7"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        testproc::ChildProcess::Options options = withDisplay();
        options.captureStdout = true;
        options.stderrFile = file("numbrel.log");
        return game.start(argv, options);
    }
    bool readDump(Value& dump, double seconds) {
        std::string line;
        if (!game.readLine(line, seconds)) return false;
        return testjson::parse(line, dump);
    }
    int xdotool(const std::vector<std::string>& args, std::string* output = nullptr) {
        std::vector<std::string> argv = {xdotoolPath};
        argv.insert(argv.end(), args.begin(), args.end());
        return testproc::run(argv, withDisplay(), 10, output);
    }
    std::string findWindow() {
        std::string found;
        if (xdotool({"search", "--sync", "--name", "^Numbrel$"}, &found) != 0) return {};
        return found.substr(0, found.find('\n'));
    }
    // Window pixels for a game point: the picture is 540 x 960 at offsetX from the window's left.
    static std::vector<std::string> at(double gameX, double gameY, int offsetX) {
        return {std::to_string(offsetX + static_cast<int>(gameX)),
                std::to_string(960 - static_cast<int>(gameY))};
    }
    bool movePointer(const std::string& window, double gameX, double gameY, int offsetX) {
        std::vector<std::string> args = {"mousemove", "--window", window};
        for (const std::string& a : at(gameX, gameY, offsetX))
            args.push_back(a);
        return xdotool(args) == 0;
    }
    /// A click in the middle of a dumped button box [x, y, width, height].
    bool clickBox(const std::string& window, const Value& box, int offsetX) {
        if (box.items.size() != 4) return false;
        return movePointer(window, box[0].number + box[2].number / 2, box[1].number + box[3].number / 2,
                           offsetX) &&
               xdotool({"click", "1"}) == 0;
    }
    /// A finger's swipe from the board centre, as the X server's pointer: press, four moves, lift.
    bool pointerSwipe(const std::string& window, const Value& geometry, double dx, double dy, int offsetX) {
        const double x = geometry["boardCentre"][0].number, y = geometry["boardCentre"][1].number;
        if (!movePointer(window, x, y, offsetX) || xdotool({"mousedown", "1"}) != 0) return false;
        for (int step = 1; step <= 4; ++step)
            if (!movePointer(window, x + dx * step / 4, y + dy * step / 4, offsetX)) return false;
        return xdotool({"mouseup", "1"}) == 0;
    }
    /// Plays the level's pre-game panel away with its START button, when it shows one.
    void pressStartIfShown(const std::string& window, const Value& dump, int offsetX) {
        const Value& start = dump["buttons"]["startButton"];
        if (start.items.size() != 4) return;
        ASSERT_TRUE(clickBox(window, start, offsetX));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the panel slides away
    }
    static int occupied(const Value& row) {
        int n = 0;
        for (const Value& slot : row.items)
            n += slot["n"].number != 0 || slot["stuck"].flag || slot["mimic"].flag;
        return n;
    }

    // Members are destroyed in reverse order, so a game still running is killed before the scratch
    // folder object goes.
    gametest::ScratchFolder scratch;
    testproc::ChildProcess game;
    std::string xdotoolPath = testproc::findProgram("xdotool");
};

TEST_F(DesktopWindow, APointerSwipeAndAnArrowKeyPlaceTilesAndTheBoardIsDrawnUpright) {
    if (xdotoolPath.empty()) GTEST_SKIP() << "no xdotool on PATH";
    // The first dump gives the layout to aim at, and the five seconds after it are the time for
    // the pointer and the key. The second dump then shows the result.
    writeFile("play.txt", "level 9\nwait 0.5\ndump\nwait 5\ndump\n");
    // The picture at 4.5 seconds is meant to fall after both moves, because the checks on the
    // placed tile read it.
    ASSERT_TRUE(startGame(
        {"--script", file("play.txt"), "--screenshot-after", "4.5", file("shot.png"), "--exit-after", "25"}));

    Value before;
    ASSERT_TRUE(readDump(before, 20)) << log();
    ASSERT_EQ(before["scene"].text, "game") << log();
    const Value& geometry = before["geometry"];
    // The frame has the window's size, so one game unit is one pixel and the helpers need no
    // scale.
    ASSERT_EQ(geometry["gameSize"][0].number, 540);
    ASSERT_EQ(geometry["gameSize"][1].number, 960);
    // Starting from empty rows makes a later count of one prove exactly one placement.
    for (const char* row : {"up", "right", "down", "left"})
        ASSERT_EQ(occupied(before["game"]["rows"][row]), 0) << row;

    const std::string window = findWindow();
    ASSERT_FALSE(window.empty());
    pressStartIfShown(window, before, 0);
    // A positive dy is upward, and three tile heights make a clear swipe.
    ASSERT_TRUE(pointerSwipe(window, geometry, 0, 3 * geometry["tileSize"][1].number, 0));
    // Once that move is over, the keyboard's way: the left arrow swipes left.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_EQ(xdotool({"key", "--window", window, "Left"}), 0);

    Value after;
    ASSERT_TRUE(readDump(after, 20)) << log();
    // The script's end finishes the run; the 25 second timer is only a backstop.
    EXPECT_EQ(game.wait(10), 0) << log();
    // One tile in the top row's first slot, one in the left row's; the other rows untouched.
    const Value& rows = after["game"]["rows"];
    EXPECT_EQ(occupied(rows["up"]), 1) << log();
    // The count alone would accept a tile in any slot of the row; this pins it to the first one.
    EXPECT_TRUE(rows["up"][0]["n"].number != 0 || rows["up"][0]["mimic"].flag || rows["up"][0]["stuck"].flag);
    EXPECT_EQ(occupied(rows["left"]), 1) << log();
    for (const char* row : {"right", "down"})
        EXPECT_EQ(occupied(rows[row]), 0) << row;
    EXPECT_EQ(after["missingAssets"].number, 0);
    EXPECT_GT(after["window"]["frames"].number, 30);
    EXPECT_GT(after["window"]["drawCalls"].number, 0);

    std::ifstream in(file("shot.png"), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    engine::DecodedImage image;
    ASSERT_TRUE(engine::decodePng(bytes.str(), "shot.png", image)) << log();
    ASSERT_EQ(image.width, 540);
    ASSERT_EQ(image.height, 960);
    // Reads a pixel at a game point. PNG rows start at the top, so y is flipped, and clamping
    // keeps points on the edge inside the buffer. At four bytes a pixel, (270, 700) is row 260,
    // column 270, which starts at byte 562680.
    auto pixel = [&](double gx, double gy) {
        const int px = std::clamp(static_cast<int>(gx), 0, image.width - 1);
        const int py = std::clamp(960 - static_cast<int>(gy), 0, image.height - 1);
        const uint8_t* p = &image.rgba[(static_cast<size_t>(py) * static_cast<size_t>(image.width) + px) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    // The largest shortfall of the three channels from 255: (235, 250, 255) gives 20, so a pale
    // tint is noticed that an average would hide.
    auto awayFromWhite = [](Rgb c) { return std::max({255 - c.r, 255 - c.g, 255 - c.b}); };
    auto brightness = [](Rgb c) { return (c.r + c.g + c.b) / 3; };
    auto describe = [](Rgb c) {
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    };

    // Every slot of every row is drawn over the light background.
    const Value& slots = after["geometry"]["slots"];
    for (const char* row : {"up", "right", "down", "left"}) {
        ASSERT_EQ(slots[row].items.size(), 7u) << row;
        // Starts at 1 because slot 0 of the up and left rows now holds a tile, and this loop is
        // about the slots themselves.
        for (size_t i = 1; i < 7; ++i) {
            Rgb c = pixel(slots[row][i][0].number, slots[row][i][1].number);
            EXPECT_GE(awayFromWhite(c), 20) << row << " slot " << i << ": " << describe(c);
        }
    }

    // The centre tile is dark slate where the picture is upright; where it would lie in a frame
    // that came out upside down there is only light background.
    const double cx = after["geometry"]["centreTile"][0].number,
                 cy = after["geometry"]["centreTile"][1].number;
    const double tile = after["geometry"]["tileSize"][0].number;
    // Samples one tile left of the centre and 0.7 of a tile below it. The offset downward is what
    // lets the mirrored point tell an upright picture from a flipped one.
    Rgb centre = pixel(cx - tile, cy - tile * 0.7);
    EXPECT_LT(brightness(centre), 180) << describe(centre);
    // The upper bound rules out the light background and the lower one a black frame, which would
    // otherwise pass as dark.
    EXPECT_GT(brightness(centre), 30) << describe(centre);
    EXPECT_GT(centre.b, centre.r) << "slate blue: " << describe(centre);
    // The same point reflected about the middle of the picture: a height of 450 becomes 510.
    Rgb mirrored = pixel(cx - tile, 960 - (cy - tile * 0.7));
    EXPECT_GT(brightness(mirrored), 200) << describe(mirrored);

    // The placed tile's face is a stronger colour than the empty slot beside it.
    const Value& placed = slots["up"][0];
    Rgb face = pixel(placed[0].number - tile * 0.3, placed[1].number - tile * 0.3);
    // Both samples lie at the same offset from their slot centres, so like is compared with like.
    Rgb empty = pixel(slots["up"][1][0].number - tile * 0.3, slots["up"][1][1].number - tile * 0.3);
    // The margin of 30 keeps small differences in shade from deciding the result.
    EXPECT_GT(awayFromWhite(face), awayFromWhite(empty) + 30) << describe(face) << " vs " << describe(empty);
}

TEST_F(DesktopWindow, AResizedWindowLetterboxesThePictureAndThePointerStillFindsTheBoard) {
    if (xdotoolPath.empty()) GTEST_SKIP() << "no xdotool on PATH";
    writeFile("play.txt", "level 9\nwait 0.5\ndump\nwait 5\ndump\n");
    ASSERT_TRUE(startGame(
        {"--script", file("play.txt"), "--screenshot-after", "4.5", file("shot.png"), "--exit-after", "25"}));
    Value before;
    ASSERT_TRUE(readDump(before, 20)) << log();
    const std::string window = findWindow();
    ASSERT_FALSE(window.empty());

    // Twice as wide: the picture keeps its size and shape, centred between two bars.
    ASSERT_EQ(xdotool({"windowsize", "--sync", window, "1080", "960"}), 0);
    std::string geometry;
    ASSERT_EQ(xdotool({"getwindowgeometry", window}, &geometry), 0);
    // Confirms that the server granted the size; otherwise the bar offset below would send the
    // pointer to the wrong place.
    ASSERT_NE(geometry.find("1080x960"), std::string::npos) << geometry;
    // (1080 - 540) / 2, the width of the bar on each side.
    constexpr int kBar = 270;
    pressStartIfShown(window, before, kBar);
    // A swipe to the right this time.
    ASSERT_TRUE(
        pointerSwipe(window, before["geometry"], 3 * before["geometry"]["tileSize"][0].number, 0, kBar));

    Value after;
    ASSERT_TRUE(readDump(after, 20)) << log();
    EXPECT_EQ(game.wait(10), 0) << log();
    const Value& rows = after["game"]["rows"];
    // The tile lands on the right only if the game takes the bar off the pointer's x before using
    // it.
    EXPECT_EQ(occupied(rows["right"]), 1) << log();
    for (const char* row : {"up", "down", "left"})
        EXPECT_EQ(occupied(rows[row]), 0) << row;
    // The game was not laid out again: the same frame, the same board.
    EXPECT_EQ(after["geometry"]["gameSize"][0].number, 540);
    // The pointer was aimed with the old geometry, which is correct only while the board centre
    // has not moved.
    EXPECT_EQ(after["geometry"]["boardCentre"][0].number, before["geometry"]["boardCentre"][0].number);

    std::ifstream in(file("shot.png"), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    engine::DecodedImage image;
    ASSERT_TRUE(engine::decodePng(bytes.str(), "shot.png", image)) << log();
    EXPECT_EQ(image.width, 540); // the picture, not the bars
    EXPECT_EQ(image.height, 960);
}

TEST_F(DesktopWindow, ALandscapeWindowPlaysInAPortraitFrameOfItsFullHeight) {
    if (xdotoolPath.empty()) GTEST_SKIP() << "no xdotool on PATH";
    writeFile("menu.txt", "setting oeerf003 int 10\nwait 3\ndump\nwait 4\ndump\n");
    // This --size follows the default 540x960 from startGame and replaces it.
    ASSERT_TRUE(startGame({"--size", "1280x720", "--script", file("menu.txt"), "--exit-after", "30"}));
    Value title;
    ASSERT_TRUE(readDump(title, 20)) << log();
    ASSERT_EQ(title["page"].text, "title") << log();
    // A 9:16 frame, 720 high: every button of the title page is inside it.
    EXPECT_EQ(title["geometry"]["gameSize"][0].number, 405);
    EXPECT_EQ(title["geometry"]["gameSize"][1].number, 720);
    for (const auto& [name, box] : title["buttons"].members) {
        EXPECT_GE(box[0].number, 0) << name;
        EXPECT_GE(box[1].number, 0) << name;
        EXPECT_LE(box[0].number + box[2].number, 405) << name;
        EXPECT_LE(box[1].number + box[3].number, 720) << name;
    }
    // The frame is centred: a click on LEVELS lands through the left bar's width.
    const std::string window = findWindow();
    ASSERT_FALSE(window.empty());
    const Value& levels = title["buttons"]["levelsButton"];
    ASSERT_EQ(levels.items.size(), 4u);
    // 437 after integer division; the half pixel lost does not matter in the middle of a button.
    const int bar = (1280 - 405) / 2;
    const int x = bar + static_cast<int>(levels[0].number + levels[2].number / 2);
    // Worked out here because at() assumes a frame 960 high and this one is 720.
    const int y = 720 - static_cast<int>(levels[1].number + levels[3].number / 2);
    ASSERT_EQ(xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)}), 0);
    ASSERT_EQ(xdotool({"click", "1"}), 0);
    Value after;
    ASSERT_TRUE(readDump(after, 20)) << log();
    // The page changes only if the click was mapped through the bar onto the right button.
    EXPECT_EQ(after["page"].text, "levels") << log();
    EXPECT_EQ(game.wait(10), 0) << log();
}

// A player's run (no script, no timer): the window has the game's icon, is left at a new size
// and place, and the next run opens it there.
TEST_F(DesktopWindow, TheWindowHasItsIconAndOpensWhereAndAsLargeAsThePlayerLeftIt) {
    if (xdotoolPath.empty()) GTEST_SKIP() << "no xdotool on PATH";
    testproc::ChildProcess::Options options = withDisplay();
    options.stderrFile = file("numbrel.log");
    // The same arguments serve both runs, so a difference in the second window can come only from
    // what the data folder kept.
    const std::vector<std::string> argv = {NUMBREL_DESKTOP_BINARY, "--mute", "--data-dir", file("data")};
    ASSERT_TRUE(game.start(argv, options));
    std::string window = findWindow();
    ASSERT_FALSE(window.empty()) << log();
    // xprop is optional: without it the icon check is left out and the rest of the test still
    // runs.
    if (const std::string xprop = testproc::findProgram("xprop"); !xprop.empty()) {
        std::string icon;
        // The property begins with the icon's width and height, followed by its pixels, so a short
        // read is enough.
        testproc::run({xprop, "-len", "16", "-id", window, "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"},
                      withDisplay(), 10, &icon);
        EXPECT_NE(icon.find("= 256, 256"), std::string::npos) << "the 256 x 256 icon: " << icon;
    }
    ASSERT_EQ(xdotool({"windowsize", "--sync", window, "600", "900"}), 0);
    ASSERT_EQ(xdotool({"windowmove", "--sync", window, "30", "40"}), 0);
    // Gives the game time to take in the move and resize events before it is told to stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    game.signal(SIGTERM);
    ASSERT_EQ(game.wait(10), 0) << log();
    std::ifstream kept(file("data") + "/window.txt");
    std::string place;
    std::getline(kept, place);
    // Left, top, width and height, in the order the two xdotool commands set them.
    EXPECT_EQ(place, "30 40 600 900");

    // Starts only after the first run has ended, because a second game on a data folder in use
    // stops at once.
    testproc::ChildProcess again;
    ASSERT_TRUE(again.start(argv, options));
    window = findWindow();
    ASSERT_FALSE(window.empty()) << log();
    std::string geometry;
    ASSERT_EQ(xdotool({"getwindowgeometry", window}, &geometry), 0);
    // This place and size were not asked for on the command line, so they must have been restored.
    EXPECT_NE(geometry.find("Position: 30,40"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Geometry: 600x900"), std::string::npos) << geometry;
    again.signal(SIGTERM);
    EXPECT_EQ(again.wait(10), 0) << log();
}

TEST_F(DesktopWindow, TheHostsDialogsInAScriptedRunAreRecordedAndNeverBlock) {
    if (xdotoolPath.empty()) GTEST_SKIP() << "no xdotool on PATH";
    // A player with progress: the splash scene hands over to the title page.
    writeFile("menus.txt", "setting oeerf003 int 35\nwait 2.5\ndump\nwait 1.5\ndate-fail\nwait 0.8\ndump\n"
                           "back\nwait 0.5\ndump\n");
    // The click has to land in the 1.5 seconds between the first dump and date-fail, so that a
    // request is pending when the script fails it.
    ASSERT_TRUE(startGame({"--script", file("menus.txt"), "--exit-after", "25"}));
    Value title;
    ASSERT_TRUE(readDump(title, 20)) << log();
    ASSERT_EQ(title["scene"].text, "title") << log();
    const Value& daily = title["buttons"]["dailyButton"];
    // Stops here if the button is missing, since a later failure would hide the cause.
    ASSERT_EQ(daily.items.size(), 4u) << "the title page shows its daily button";

    // The daily button asks the host for the date; the script then fails the request, and
    // the host shows its no-internet message.
    const std::string window = findWindow();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(clickBox(window, daily, 0));

    Value toast;
    ASSERT_TRUE(readDump(toast, 20)) << log();
    std::vector<std::string> dialogs;
    for (const Value& d : toast["window"]["dialogs"].items)
        dialogs.push_back(d.text);
    // The list grows over the run: one entry now, and two after the next dump.
    ASSERT_EQ(dialogs.size(), 1u) << log();
    // rfind from position 0 tests for a prefix; the message's wording is left open.
    EXPECT_EQ(dialogs[0].rfind("toast:", 0), 0u) << dialogs[0];

    // Back on the title page asks whether to quit; an automated run answers no and goes on.
    Value quit;
    ASSERT_TRUE(readDump(quit, 20)) << log();
    dialogs.clear();
    for (const Value& d : quit["window"]["dialogs"].items)
        dialogs.push_back(d.text);
    ASSERT_EQ(dialogs.size(), 2u) << log();
    EXPECT_EQ(dialogs[1], "quit");
    // Still on the title page, so the quit question was answered no and did not end the game.
    EXPECT_EQ(quit["scene"].text, "title");
    EXPECT_EQ(game.wait(10), 0) << log();
}

// The X server's keys reach the focus as the keyboard sends them: the arrows go by the screen
// (below ENDLESS is OPTIONS, not DAILY beside it) and Shift+Tab goes back in reading order.
TEST_F(DesktopWindow, TheArrowsMoveTheFocusByTheScreenAndShiftTabGoesBack) {
    if (xdotoolPath.empty()) GTEST_SKIP() << "no xdotool on PATH";
    writeFile("keys.txt", "setting oeerf003 int 35\nwait 2.5\ndump\nwait 3\ndump\nwait 3\ndump\n");
    ASSERT_TRUE(startGame({"--script", file("keys.txt"), "--exit-after", "25"}));
    Value title;
    ASSERT_TRUE(readDump(title, 20)) << log();
    ASSERT_EQ(title["scene"].text, "title") << log();
    ASSERT_EQ(title["focus"].text, "");
    const std::string window = findWindow();
    ASSERT_FALSE(window.empty());

    for (const char* key : {"Tab", "Down", "Down"})
        ASSERT_EQ(xdotool({"key", "--window", window, key}), 0) << key;
    Value walked;
    ASSERT_TRUE(readDump(walked, 20)) << log();
    EXPECT_EQ(walked["focus"].text, "optionsButton") << log();

    // Shift held on the X server's own keyboard, as a player holds it.
    ASSERT_EQ(xdotool({"windowfocus", "--sync", window}), 0);
    ASSERT_EQ(xdotool({"key", "shift+Tab"}), 0);
    Value back;
    ASSERT_TRUE(readDump(back, 20)) << log();
    EXPECT_EQ(back["focus"].text, "dailyButton") << log();
    EXPECT_EQ(back["page"].text, "title");
    EXPECT_EQ(game.wait(10), 0) << log();
}

TEST_F(DesktopWindow, ClosingTheGameEndsTheLoopWithTheSettingsOnDisk) {
    // The last wait outlasts the 30 second timer, and the test allows ten seconds after the
    // signal, so a timely end comes from the signal.
    writeFile("idle.txt", "level 9\nwait 0.3\ndump\nwait 60\n");
    ASSERT_TRUE(startGame({"--script", file("idle.txt"), "--exit-after", "30"}));
    Value running;
    ASSERT_TRUE(readDump(running, 20)) << log();
    // With no settings the loop at the end would check nothing and pass.
    ASSERT_FALSE(running["settings"].members.empty()) << "the play scene stores its settings";

    // What the window manager's close button and Ctrl+C both come to: SDL's quit event.
    game.signal(SIGTERM);
    EXPECT_EQ(game.wait(10), 0) << log();

    engine::SettingsStore reread;
    // Opened after the game has exited, so the values come from the file and not from a running
    // process.
    reread.open(file("data") + "/" + engine::SettingsStore::fileName);
    for (const auto& [key, value] : running["settings"].members) {
        ASSERT_EQ(value.kind, Value::Number) << key;
        // A key missing from the file reads as -12345 and shows up as a mismatch.
        EXPECT_EQ(reread.getInt(key, -12345), static_cast<int32_t>(value.number)) << key;
    }
}

TEST_F(DesktopWindow, AScriptThatCannotRunEndsTheGameWithStatusTwo) {
    writeFile("bad.txt", "dump\ndaily 2\n");
    ASSERT_TRUE(startGame({"--script", file("bad.txt"), "--exit-after", "20"}));
    Value first;
    EXPECT_TRUE(readDump(first, 20)) << log();
    EXPECT_EQ(game.wait(15), 2) << log();
    // The message gives the script's line number, so its author can find the mistake.
    EXPECT_NE(log().find("line 2: no daily level can be started here"), std::string::npos) << log();

    writeFile("malformed.txt", "level 9\nswipe sideways\n");
    // A log of its own leaves the first run's messages intact for diagnosis.
    testproc::ChildProcess::Options options = withDisplay();
    options.stderrFile = file("malformed.log");
    EXPECT_EQ(testproc::run({NUMBREL_DESKTOP_BINARY, "--script", file("malformed.txt")}, options, 15), 2);
}

TEST_F(DesktopWindow, ASecondStartOnTheSameDataFolderStopsAndBringsTheFirstForward) {
    writeFile("idle.txt", "dump\nwait 60\n");
    ASSERT_TRUE(startGame({"--script", file("idle.txt"), "--exit-after", "30"}));
    Value running;
    // The dump shows that the first game is up before the second is started.
    ASSERT_TRUE(readDump(running, 20)) << log();

    testproc::ChildProcess::Options options = withDisplay();
    // A separate file, because opening numbrel.log again would truncate the log that the first
    // game is still writing and the loop below reads.
    options.stderrFile = file("second.log");
    // Status 3 is kept apart from 2 for bad input and 4 for a failed screenshot, so a caller can
    // tell them apart.
    EXPECT_EQ(testproc::run({NUMBREL_DESKTOP_BINARY, "--data-dir", file("data"), "--mute"}, options, 20), 3);
    std::ifstream in(file("second.log"));
    std::stringstream said;
    said << in.rdbuf();
    EXPECT_NE(said.str().find("is already running with the data folder " + file("data")), std::string::npos)
        << said.str();
    // The first looks for the ask about once a second.
    bool raised = false;
    // Looks every 100 ms for up to five seconds, so a slow machine has several chances and a fast
    // one is not held up.
    for (int wait = 0; wait < 50 && !raised; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        raised = log().find("bringing the window forward") != std::string::npos;
    }
    EXPECT_TRUE(raised) << log();
    game.signal(SIGTERM);
    EXPECT_EQ(game.wait(10), 0) << log();
}

TEST_F(DesktopWindow, AScreenshotThatCannotBeWrittenEndsTheRunWithStatusFour) {
    ASSERT_TRUE(
        startGame({"--screenshot-after", "0.3", file("no-such-folder/shot.png"), "--exit-after", "3"}));
    EXPECT_EQ(game.wait(30), 4) << log();
    EXPECT_NE(log().find("the screenshot could not be written to " + file("no-such-folder/shot.png")),
              std::string::npos)
        << log();

    // Written, the same run ends with 0.
    testproc::ChildProcess::Options options = withDisplay();
    options.stderrFile = file("written.log");
    EXPECT_EQ(testproc::run({NUMBREL_DESKTOP_BINARY, "--size", "540x960", "--data-dir", file("data"),
                             "--mute", "--screenshot-after", "0.3", file("shot.png"), "--exit-after", "3"},
                            options, 30),
              0);
    EXPECT_TRUE(std::filesystem::exists(file("shot.png")));
}

TEST_F(DesktopWindow, EachDumpWritesThePictureOfItsStateAndTheRunWaitsForTheLast) {
    // The last line is a dump: its picture comes with a frame after the script has ended.
    writeFile("tour.txt", "wait 0.5\ndump\nlevel 9\nwait 1.5\ndump\n");
    ASSERT_TRUE(
        startGame({"--script", file("tour.txt"), "--shot-at-dumps", file("tour"), "--exit-after", "30"}));
    Value splash, level;
    ASSERT_TRUE(readDump(splash, 20)) << log();
    ASSERT_TRUE(readDump(level, 20)) << log();
    EXPECT_EQ(game.wait(15), 0) << log();
    EXPECT_EQ(level["scene"].text, "game");

    std::vector<engine::DecodedImage> pictures(2);
    for (int i = 0; i < 2; ++i) {
        const std::string name = file("tour-00" + std::to_string(i + 1) + ".png");
        std::ifstream in(name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        ASSERT_TRUE(engine::decodePng(bytes.str(), name, pictures[static_cast<size_t>(i)])) << name << "\n"
                                                                                            << log();
        EXPECT_EQ(pictures[static_cast<size_t>(i)].width, 540);
        EXPECT_EQ(pictures[static_cast<size_t>(i)].height, 960);
    }
    EXPECT_NE(pictures[0].rgba, pictures[1].rgba) << "the splash and the level drew the same picture";
    EXPECT_FALSE(std::filesystem::exists(file("tour-003.png")));
}

// Before any window: help, a refused argument, and a machine with no display at all.
TEST(DesktopProgram, StopsWithAClearStatusWhenItCannotRun) {
    gametest::ScratchFolder scratch;
    testproc::ChildProcess::Options quiet;
    // Each run truncates this file, so at the end it holds the message of the last run only.
    quiet.stderrFile = scratch.path() + "/err.txt";
    std::string help;
    EXPECT_EQ(testproc::run({NUMBREL_DESKTOP_BINARY, "--help"}, quiet, 10, &help), 0);
    EXPECT_NE(help.find("--data-dir"), std::string::npos);
    EXPECT_EQ(testproc::run({NUMBREL_DESKTOP_BINARY, "--size", "tiny"}, quiet, 10), 2);

    testproc::ChildProcess::Options headless = quiet;
    // Empty values replace the inherited ones, and naming the x11 driver keeps SDL from falling
    // back to one that needs no display.
    headless.environment = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"};
    EXPECT_EQ(testproc::run({NUMBREL_DESKTOP_BINARY, "--data-dir", scratch.path() + "/data", "--mute"},
                            headless, 20),
              1);
    std::ifstream in(scratch.path() + "/err.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("SDL video does not start"), std::string::npos) << text.str();
}

TEST_F(DesktopWindow, AGameInProgressComesBackPausedAfterTheWindowCloses) {
    // A player past level 3 starts it, places two tiles and the run ends with the window.
    writeFile("play.txt", "setting oeerf003 int 40\nwait 2.5\nlevel 3\nwait 1\ntap 270 246.45\nwait 1\n"
                          "swipe right\nwait 0.5\nswipe down\nwait 0.6\ndump\n");
    ASSERT_TRUE(startGame({"--script", file("play.txt"), "--exit-after", "25"}));
    Value played;
    ASSERT_TRUE(readDump(played, 20)) << log();
    ASSERT_EQ(played["game"]["levelIndex"].number, 3) << log();
    ASSERT_EQ(game.wait(10), 0) << log();
    // The saved game must be on disk before the second run starts from the same data folder.
    ASSERT_TRUE(std::filesystem::exists(file("data/game.resume"))) << log();

    writeFile("again.txt", "wait 3\ndump\nback\nwait 1\ndump\n");
    // This script names no level, so level 3 can come only from the saved game.
    ASSERT_TRUE(startGame({"--script", file("again.txt"), "--exit-after", "25"}));
    Value shown, released;
    ASSERT_TRUE(readDump(shown, 20)) << log();
    // The script sends Back between the two dumps, so this one shows the state after the panel has
    // closed.
    ASSERT_TRUE(readDump(released, 20)) << log();
    EXPECT_EQ(game.wait(10), 0) << log();
    EXPECT_EQ(shown["scene"].text, "game");
    EXPECT_EQ(shown["game"]["levelIndex"].number, 3);
    EXPECT_EQ(shown["buttons"]["panelQuitButton"].items.size(), 4u) << "behind the pause panel";
    // Compares how many tiles each row holds, not their values.
    for (const char* direction : {"up", "right", "down", "left"})
        EXPECT_EQ(occupied(shown["game"]["rows"][direction]), occupied(played["game"]["rows"][direction]))
            << direction;
    // A button missing from the dump reads as a box with no numbers.
    EXPECT_EQ(released["buttons"]["panelQuitButton"].items.size(), 0u) << "Back closed the panel";
    EXPECT_TRUE(released["game"]["inputEnabled"].flag);
    // The second start truncated the log, so this line was written by the resumed run.
    EXPECT_NE(log().find("the game in progress is back"), std::string::npos) << log();
}

TEST_F(DesktopWindow, AGamesRecordInReplaysPlaysBackInTheWindowToTheSameGame) {
    // The next game's start completes the record of this one in replays/.
    writeFile("play.txt",
              "setting oeerf003 int 40\nwait 2.5\nlevel 3\nwait 1\ntap 270 246.45\nwait 1\n"
              "swipe right\nwait 0.5\nswipe down\nwait 0.5\nswipe right\nwait 1.5\ndump\nlevel 4\nwait 1\n");
    ASSERT_TRUE(startGame({"--script", file("play.txt"), "--exit-after", "25"}));
    Value played;
    ASSERT_TRUE(readDump(played, 20)) << log();
    ASSERT_EQ(game.wait(10), 0) << log();
    const std::string record = file("data/replays/game-000001.record");
    ASSERT_TRUE(std::filesystem::exists(record)) << log();

    // Played at its recorded pace on a scratch folder, then live: an idle board stays as it was.
    writeFile("watch.txt", "wait 12\ndump\n");
    testproc::ChildProcess::Options options = withDisplay();
    options.captureStdout = true;
    options.stderrFile = file("numbrel.log");
    ASSERT_TRUE(game.start({NUMBREL_DESKTOP_BINARY, "--size", "540x960", "--replay", record, "--script",
                            file("watch.txt"), "--exit-after", "25"},
                           options));
    Value watched;
    ASSERT_TRUE(readDump(watched, 20)) << log();
    EXPECT_EQ(game.wait(10), 0) << log();
    EXPECT_NE(log().find("the record is played through"), std::string::npos) << log();
    EXPECT_EQ(watched["game"]["levelIndex"].number, 3);
    EXPECT_EQ(watched["game"]["goalProgress"].number, played["game"]["goalProgress"].number);
    for (const char* direction : {"up", "right", "down", "left"}) {
        const Value& a = played["game"]["rows"][direction];
        const Value& b = watched["game"]["rows"][direction];
        ASSERT_EQ(a.items.size(), b.items.size());
        for (size_t i = 0; i < a.items.size(); ++i)
            EXPECT_EQ(a[i]["n"].number, b[i]["n"].number) << direction << " slot " << i;
    }
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(watched["game"]["queue"][i]["n"].number, played["game"]["queue"][i]["n"].number)
            << "queue " << i;
}

// The board, the score and the queue of a dump, as one comparable line.
std::string boardKey(const Value& dump) {
    std::string key;
    const Value& game = dump["game"];
    for (const char* direction : {"up", "right", "down", "left"}) {
        key += direction;
        for (const Value& slot : game["rows"][direction].items)
            key += " " + std::to_string(static_cast<int>(slot["n"].number)) +
                   (slot["stuck"].flag ? "s" : "") + (slot["mimic"].flag ? "m" : "") +
                   (slot["star"].flag ? "*" : "");
        key += game["locked"][direction].flag ? " locked; " : "; ";
    }
    key += "queue";
    for (const Value& tile : game["queue"].items)
        key += " " + std::to_string(static_cast<int>(tile["n"].number));
    key += "; progress " + std::to_string(game["goalProgress"].number);
    return key;
}

// Killed at random moments of play (mid-move, mid-clear, between moves), the window always leaves
// the game as it stood at its last settled move, and that game comes back from the file.
TEST_F(DesktopWindow, KilledAtRandomMomentsOfPlayTheGameComesBackAtItsLastSettledMove) {
    std::string script = "setting oeerf003 int 70\nlevel 4\nwait 1\nkey enter\nwait 1.5\ndump\n";
    const char* const directions[] = {"up", "left", "down", "right", "up", "right", "left", "down"};
    constexpr int kMoves = 14;
    for (int i = 0; i < kMoves; ++i)
        script += std::string("swipe ") + directions[(i * 3 + i / 4) % 8] + "\nwait 0.6\ndump\n";
    writeFile("play.txt", script);
    auto play = [&](testproc::ChildProcess& child, const std::string& folder) {
        testproc::ChildProcess::Options options = withDisplay();
        options.captureStdout = true;
        options.stderrFile = file("numbrel.log");
        return child.start({NUMBREL_DESKTOP_BINARY, "--size", "540x960", "--data-dir", folder, "--seed", "7",
                            "--mute", "--script", file("play.txt"), "--exit-after", "60"},
                           options);
    };

    // The game played through: the board after each settled move.
    std::vector<std::string> settled;
    {
        testproc::ChildProcess whole;
        ASSERT_TRUE(play(whole, file("whole")));
        std::string line;
        while (whole.readLine(line, 30)) {
            Value dump;
            ASSERT_TRUE(testjson::parse(line, dump)) << line;
            settled.push_back(boardKey(dump));
        }
        ASSERT_EQ(whole.wait(20), 0) << log();
        ASSERT_EQ(settled.size(), static_cast<size_t>(kMoves + 1)) << log();
    }

    // Killed after the k-th dump, a moment into the next move (or after it): the file holds the
    // board of the k-th dump or, had the move settled, the next one; the simulator brings it back.
    struct Kill {
        size_t dumps;
        int afterMs;
    };
    for (const Kill kill :
         {Kill{1, 0}, Kill{3, 120}, Kill{5, 300}, Kill{8, 60}, Kill{10, 450}, Kill{12, 200}}) {
        SCOPED_TRACE("killed " + std::to_string(kill.afterMs) + " ms after dump " +
                     std::to_string(kill.dumps));
        const std::string folder = file("killed-" + std::to_string(kill.dumps));
        testproc::ChildProcess child;
        ASSERT_TRUE(play(child, folder));
        std::string line;
        for (size_t read = 0; read < kill.dumps; ++read)
            ASSERT_TRUE(child.readLine(line, 30)) << log();
        std::this_thread::sleep_for(std::chrono::milliseconds(kill.afterMs));
        child.signal(SIGKILL);
        child.wait(10);

        writeFile("back.txt", "data-dir " + folder + "\nstart\nwait 3\nback\nwait 0.1\ndump\n");
        std::string output;
        testproc::ChildProcess::Options quiet;
        quiet.stderrFile = file("sim.log");
        ASSERT_EQ(testproc::run({NUMBREL_SIM_BINARY, file("back.txt")}, quiet, 60, &output), 0);
        Value back;
        ASSERT_TRUE(testjson::parse(output.substr(output.rfind("\n{") + 1), back)) << output;
        ASSERT_EQ(back["scene"].text, "game") << "the game was not brought back";
        const std::string key = boardKey(back);
        EXPECT_TRUE(key == settled[kill.dumps - 1] || key == settled[kill.dumps])
            << key << "\nexpected\n"
            << settled[kill.dumps - 1] << "\nor\n"
            << settled[kill.dumps];
    }
}

} // namespace

#endif
