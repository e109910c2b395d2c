// numbrel-sim: the script reader, the dump, determinism and the binary's exit codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "Bot.h"
#include "Rate.h"
#include "ScriptReader.h"
#include "Simulator.h"
#include "desktop/MiniJson.h"
#include "engine/core/Log.h"
#include "support/CaseText.h"

namespace {

// Runs a script on a new Simulator and returns what it printed. A script that does not parse, or a
// run that ends with a status other than 0, marks the test failed but does not stop it; the caller
// then gets empty or partial text.
std::string runScript(const std::string& text) {
    sim::ScriptError error;
    auto commands = sim::parseScript(text, error);
    EXPECT_TRUE(commands.has_value()) << error.line << ": " << error.message;
    // EXPECT lets execution go on, so the empty optional must be caught before it is dereferenced
    // below.
    if (!commands) return {};
    std::ostringstream out;
    sim::Simulator simulator;
    EXPECT_EQ(simulator.run(*commands, out), 0);
    return out.str();
}

// A final newline adds no empty entry: "a\nb\n" gives two. With one dump to a line, the size is
// the number of dumps.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) result.push_back(line);
    return result;
}

// A script the parser must refuse, with the line it must name, counted from 1.
struct BadLine {
    std::string script;
    int line;
};
// GoogleTest finds this by argument type and uses it to describe a failing case, in place of a
// dump of the struct's bytes.
void PrintTo(const BadLine& b, std::ostream* os) {
    *os << "{" << casetext::quoted(b.script, 40) << " refused at line " << b.line << "}";
}

class MalformedScripts : public ::testing::TestWithParam<BadLine> {};

TEST_P(MalformedScripts, AreRefusedNamingTheLine) {
    sim::ScriptError error;
    EXPECT_FALSE(sim::parseScript(GetParam().script, error).has_value());
    EXPECT_EQ(error.line, GetParam().line);
    EXPECT_FALSE(error.message.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedScripts,
    ::testing::Values(BadLine{"fly away\n", 1}, BadLine{"start\nwait\n", 2}, BadLine{"start\nwait -1\n", 2},
                      BadLine{"start\nwait 1e999\n", 2}, BadLine{"start\ntap 10\n", 2},
                      BadLine{"start\ntap 10 x\n", 2}, BadLine{"# fine\n\nstart\nswipe sideways\n", 4},
                      BadLine{"level 99\n", 1}, BadLine{"endless 1\n", 1}, BadLine{"daily 4\n", 1},
                      BadLine{"setting oeerf001 float 1\n", 1}, BadLine{"setting oeerf003 int 12x\n", 1},
                      BadLine{"size 0 100\n", 1}, BadLine{"seed -5\n", 1}, BadLine{"drag 1 2 3 4 5 6\n", 1},
                      BadLine{"start\nkey\n", 2}, BadLine{"start\nkey escape\n", 2}, BadLine{"start\nkey tab tab\n", 2},
                      BadLine{std::string("start\n\0dump\n", 12), 2}));

TEST(Simulator, TheSameSeedAndScriptGiveTheSameDumps) {
    engine::setLogLevel(engine::LogLevel::Error);
    // A returning player in a level whose queue is drawn from the seed.
    const std::string play = "setting oeerf003 int 10\nstart\nwait 2\nlevel 20\nwait 1\ndump\n";
    std::string first = runScript("seed 99\n" + play);
    std::string second = runScript("seed 99\n" + play);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    // Without a differing seed the test would also pass if the seed were ignored.
    std::string other = runScript("seed 100\n" + play);
    EXPECT_NE(first, other);
}

TEST(Simulator, AFreshPlayerGoesFromTheSplashToLevelOneAndAReturningOneToTheTitle) {
    engine::setLogLevel(engine::LogLevel::Error);
    auto fresh = lines(runScript("start\nwait 0.5\ndump\nwait 1.5\ndump\n"));
    ASSERT_EQ(fresh.size(), 2u);
    // Half a second in the splash is still up; by two seconds a new player is already in the first
    // level, index 0.
    EXPECT_NE(fresh[0].find("\"scene\":\"splash\""), std::string::npos);
    EXPECT_NE(fresh[1].find("\"scene\":\"game\""), std::string::npos);
    EXPECT_NE(fresh[1].find("\"levelIndex\":0"), std::string::npos);

    // Completing a level from a store that says level 1 is done.
    auto back = lines(runScript("setting oeerf003 int 10\nstart\nwait 2\ndump\nlevel 4\nwait 1\ndump\n"));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_NE(back[0].find("\"scene\":\"title\""), std::string::npos) << back[0].substr(0, 200);
    EXPECT_NE(back[0].find("\"page\":\"title\""), std::string::npos);
    // The level command takes the same index the dump reports, counted from 0: "level 4" gives
    // levelIndex 4.
    EXPECT_NE(back[1].find("\"levelIndex\":4"), std::string::npos);
    EXPECT_NE(back[1].find("\"startButton\""), std::string::npos);
    EXPECT_NE(back[1].find("\"missingAssets\":0"), std::string::npos);
}

TEST(Simulator, TheDumpHasEveryKey) {
    engine::setLogLevel(engine::LogLevel::Error);
    std::string dump = runScript("start\nwait 2\nswipe up\nwait 1\ndump\n");
    // Each key is searched with its quotes and colon, so "t": cannot be found inside a longer key
    // such as "tutorialStep":.
    for (const char* key : {"\"t\":", "\"scene\":", "\"page\":", "\"game\":", "\"goalType\":", "\"goalValue\":",
                            "\"goalProgress\":", "\"levelIndex\":", "\"endless\":", "\"daily\":", "\"ended\":",
                            "\"won\":", "\"inputEnabled\":", "\"tutorialStep\":", "\"rows\":", "\"locked\":",
                            "\"labels\":", "\"queue\":", "\"timeLeft\":", "\"notifications\":", "\"results\":",
                            "\"app\":", "\"playerLevel\":", "\"dailyLevels\":", "\"dailyCompleted\":",
                            "\"calendar\":", "\"streak\":", "\"host\":", "\"sounds\":", "\"buttons\":",
                            "\"settings\":", "\"games\":", "\"missingAssets\":", "\"texts\":"})
        EXPECT_NE(dump.find(key), std::string::npos) << key;
}

// A line that does not parse fails the test without stopping it, and whatever was read so far is
// returned.
testjson::Value parseDump(const std::string& line) {
    testjson::Value value;
    EXPECT_TRUE(testjson::Parser(line).parse(value)) << line.substr(0, 200);
    return value;
}

// Boxes are x, y, width and height. Shared edges count as inside: x 10 with width 30 fits an outer
// box of x 0 and width 40, since 10 + 30 <= 40.
bool inside(const testjson::Value& box, const testjson::Value& outer) {
    return box[0].number >= outer[0].number && box[1].number >= outer[1].number &&
           box[0].number + box[2].number <= outer[0].number + outer[2].number &&
           box[1].number + box[3].number <= outer[1].number + outer[3].number;
}

// What a player reads: the labels of the page on screen, where they are, and nothing of the
// pages hidden behind it.
TEST(Simulator, TheDumpListsTheVisibleTextsWithTheirScreenBoxes) {
    engine::setLogLevel(engine::LogLevel::Error);
    const std::string setUp = "seed 3\nsize 540 960\nsetting oeerf003 int 10\nstart\nwait 3\n";
    // The tap is in screen units and lands on the options button only in the 540 by 960 layout set
    // above; another size needs another point.
    auto dumps = lines(runScript(setUp + "dump\ntap 187 311\nwait 1\ndump\n"));
    ASSERT_EQ(dumps.size(), 2u);
    const testjson::Value title = parseDump(dumps[0]);
    std::map<std::string, testjson::Value> shown;
    for (const auto& text : title["texts"].items) {
        ASSERT_EQ(text["box"].items.size(), 4u) << text["text"].text;
        EXPECT_GT(text["box"][2].number, 0.0);
        EXPECT_GT(text["box"][3].number, 0.0);
        // Keyed by caption, so if two visible texts read the same, the later box replaces the
        // earlier.
        shown[text["text"].text] = text["box"];
    }
    const std::pair<const char*, const char*> captions[] = {{"LEVELS", "levelsButton"},
                                                            {"ENDLESS", "endlessButton"},
                                                            {"OPTIONS", "optionsButton"},
                                                            {"CREDITS", "creditsButton"},
                                                            {"DAILY\nBRAIN\nTRAINING", "dailyButton"}};
    for (const auto& [caption, button] : captions) {
        // Checked first because operator[] on the map would add an empty box for a missing
        // caption. The key must match exactly, line breaks of the daily button included.
        ASSERT_TRUE(shown.count(caption)) << caption << " in " << dumps[0].substr(0, 400);
        EXPECT_TRUE(inside(shown[caption], title["buttons"][button])) << caption << " on its button";
    }
    EXPECT_FALSE(shown.count("MUSIC")) << "the options page is not on screen";

    // The options page: its rows' captions, and the title's are gone with their page.
    const testjson::Value options = parseDump(dumps[1]);
    // Confirms that the tap changed the page; the checks on its texts would mean nothing
    // otherwise.
    ASSERT_EQ(options["page"].text, "options");
    std::set<std::string> texts;
    for (const auto& text : options["texts"].items)
        texts.insert(text["text"].text);
    EXPECT_TRUE(texts.count("MUSIC") && texts.count("SOUND FX") && texts.count("VIBRATION"))
        << dumps[1].substr(0, 600);
    EXPECT_FALSE(texts.count("LEVELS"));
}

// Two boxes overlap when on both axes each starts before the other ends, by more than the slack.
// With a from 0 to 10, a box starting at 9.8 does not count (10.3 is not below 10), while one
// starting at 9 does (9.5 is).
bool overlap(const testjson::Value& a, const testjson::Value& b) {
    constexpr double slack = 0.5; // touching edges are not an overlap
    return a[0].number + slack < b[0].number + b[2].number && b[0].number + slack < a[0].number + a[2].number &&
           a[1].number + slack < b[1].number + b[3].number && b[1].number + slack < a[1].number + a[3].number;
}

// The play scene's HUD before the first move: the level badge and its number, the goal's caption
// and progress, read in every shape from phone to tablet, the shapes between the tablet ranges
// included.
TEST(Simulator, TheHudTextsNeverCoverEachOtherFromPhoneToTablet) {
    engine::setLogLevel(engine::LogLevel::Error);
    for (const char* size : {"540 960", "1080 2400", "768 1024", "820 1180", "800 1140", "1536 2048", "1200 1920"}) {
        SCOPED_TRACE(size);
        const auto dumps = lines(runScript(std::string("seed 5\nsize ") + size +
                                           "\nsetting oeerf003 int 40\nstart\nwait 2\nlevel 5\nwait 3\ndump\n"));
        ASSERT_EQ(dumps.size(), 1u);
        const testjson::Value dump = parseDump(dumps[0]);
        ASSERT_EQ(dump["scene"].text, "game");
        // The HUD: the texts in the top three tenths of the screen.
        std::vector<testjson::Value> hud;
        // The height is the part after the space, so "540 960" gives 960.
        const double height = std::stod(std::string(size).substr(std::string(size).find(' ') + 1));
        // Y grows upwards, so the top of the screen has the large values: at height 960 a text
        // belongs to the HUD when its box starts above 672. One that straddles that line is left
        // out.
        for (const auto& text : dump["texts"].items)
            if (text["box"][1].number > height * 0.7) hud.push_back(text);
        // Guards the pair loop below, which would pass without checking anything on an empty list.
        ASSERT_GE(hud.size(), 4u) << dumps[0].substr(0, 300);
        // Each pair is compared once: four texts make six comparisons.
        for (size_t i = 0; i < hud.size(); ++i)
            for (size_t j = i + 1; j < hud.size(); ++j)
                EXPECT_FALSE(overlap(hud[i]["box"], hud[j]["box"]))
                    << hud[i]["text"].text << " and " << hud[j]["text"].text;
    }
}

// Runs the built simulator on a temporary script file and returns its exit code, or -1 when it
// could not be run or did not exit normally. Its error output is appended to errors, so callers
// clear the string between runs.
int runBinary(const std::string& script, std::string& errors) {
    // A writable array, since mkstemp puts the chosen name in place of the six X characters.
    char path[] = "/tmp/numbrel-sim-test-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return -1;
    if (write(fd, script.data(), script.size()) != static_cast<ssize_t>(script.size())) return -1;
    close(fd);
    // The order of the redirections matters: stderr is first sent to the pipe, then stdout alone
    // is dropped. The other way round both would be lost.
    std::string command = std::string(NUMBREL_SIM_BINARY) + " " + path + " 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) errors += buffer;
    // Waits for the process to end, so the script file is removed only after the simulator is done
    // with it.
    int status = pipe ? pclose(pipe) : -1;
    unlink(path);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SimulatorBinary, StopsWithStatusTwoNamingTheBadLine) {
    std::string errors;
    // The two lines before the unknown command are valid, so the number must come from the
    // parser's own count.
    EXPECT_EQ(runBinary("start\nwait 1\njump 3\n", errors), 2);
    EXPECT_NE(errors.find("line 3"), std::string::npos) << errors;
    errors.clear();
    // The seed command is well formed, but it is refused once start has been given.
    EXPECT_EQ(runBinary("start\nseed 4\n", errors), 2);
    EXPECT_NE(errors.find("line 2"), std::string::npos) << errors;
    errors.clear();
    EXPECT_EQ(runBinary("start\nwait 0.1\ndump\n", errors), 0);
}

} // namespace

namespace {

// The bot once swiped at the pre-game panel for its whole budget: 600 moves a game, nothing
// placed, every score 0.
TEST(SimulatorBot, PressesStartAndPlaysItsGames) {
    std::ostringstream out;
    ASSERT_EQ(sim::runBot(2, out), 0);
    const std::string stats = out.str();
    const size_t moves = stats.find("\"moves\":");
    ASSERT_NE(moves, std::string::npos) << stats;
    // The offset 8 is the length of the searched key with quotes and colon, and stoi stops at the
    // first character after the number. The limit is two games at the 600 moves of a spent budget.
    EXPECT_LT(std::stoi(stats.substr(moves + 8)), 1200) << stats;
    // Some game scored: a value in the per-type means that is not 0.
    const size_t means = stats.find("\"meanScorePerGoalType\":{");
    ASSERT_NE(means, std::string::npos) << stats;
    bool scored = false;
    // The key and its brace are 24 characters long, so the search starts at the first entry. It
    // runs to the end of the text, not just to the closing brace, and stod throws on anything but
    // a number, so a field with a text value after the means would break this loop.
    for (size_t colon = stats.find(':', means + 24); colon != std::string::npos;
         colon = stats.find(':', colon + 1))
        scored = scored || std::stod(stats.substr(colon + 1)) > 0.0;
    EXPECT_TRUE(scored) << stats;
}

} // namespace

namespace {

// The strong player drives the scene's bot too, and the level table is the same on every run.
TEST(SimulatorBot, TheStrongPlayerPlaysTheSceneAndRatesLevels) {
    const solver::Strength light{4, 6, 0.25};
    std::ostringstream bot;
    ASSERT_EQ(sim::runBot(1, bot, solver::PlayerKind::Strong, light), 0);
    EXPECT_NE(bot.str().find("\"player\":\"strong\""), std::string::npos) << bot.str();

    sim::RateOptions options;
    // Both ends are included: levels 4 and 5 each get a row.
    options.first = 4;
    options.last = 5;
    options.deals = 2;
    options.strength = light;
    options.endlessMoves = 20;
    std::ostringstream first, second, log;
    ASSERT_EQ(sim::runRate(options, first, log), 0);
    ASSERT_EQ(sim::runRate(options, second, log), 0);
    // Only the tables are compared; both runs write to the same log, which is not checked.
    EXPECT_EQ(first.str(), second.str());
    // The leading newline and trailing space tie each pattern to the start of a row, so "4" cannot
    // match 14 or 40. The first row looked for therefore needs a line above it.
    for (const char* row : {"\n4 ", "\n5 ", "\nendless 0 ", "\nendless 3 ", "\nendless 5 "})
        EXPECT_NE(first.str().find(row), std::string::npos) << row << "\n" << first.str();
}

} // namespace
