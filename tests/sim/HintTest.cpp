// The hint: the simulator's `hint` presses the hint key, the play scene asks the strong player
// and shows its row, and the dump names it while it is on the board (and has no hint
// otherwise). The hint changes nothing in the game, and the key press is in the game's record,
// which replays to the same board.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "ScriptReader.h"
#include "Simulator.h"
#include "desktop/MiniJson.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"

namespace {

// Level 21 (a clearance goal) from a store past it, START pressed from the keyboard.
const std::string kPlaying =
    "seed 7\nsetting oeerf003 int 40\nstart\nwait 2\nlevel 20\nwait 1\nkey enter\nwait 2\n";

std::vector<testjson::Value> dumpsOf(const std::string& script) {
    sim::ScriptError error;
    auto commands = sim::parseScript(script, error);
    EXPECT_TRUE(commands.has_value()) << error.line << ": " << error.message;
    std::vector<testjson::Value> dumps;
    if (!commands) return dumps;
    std::ostringstream out;
    sim::Simulator simulator;
    EXPECT_EQ(simulator.run(*commands, out), 0);
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) {
        testjson::Value value;
        EXPECT_TRUE(testjson::parse(line, value)) << line.substr(0, 200);
        dumps.push_back(value);
    }
    return dumps;
}

// Every part of the game's dump but the hint: the board, the queue, the goal, the clock.
std::string gameWithoutHint(const testjson::Value& dump) {
    std::ostringstream text;
    const testjson::Value& game = dump["game"];
    for (const auto& [key, value] : game.members) {
        if (key == "hint") continue;
        text << key << "=";
        std::vector<const testjson::Value*> stack{&value};
        while (!stack.empty()) {
            const testjson::Value* v = stack.back();
            stack.pop_back();
            text << v->kind << ":" << v->flag << ":" << v->number << ":" << v->text << ";";
            for (const auto& item : v->items)
                stack.push_back(&item);
            for (const auto& [k, m] : v->members) {
                text << k << ">";
                stack.push_back(&m);
            }
        }
        text << "\n";
    }
    return text.str();
}

const char* const kDirections[] = {"up", "right", "down", "left"};

} // namespace

TEST(Hint, NamesARowTheCentreTileCanTakeAndStaysForAMoment) {
    engine::setLogLevel(engine::LogLevel::Error);
    const auto dumps = dumpsOf(kPlaying + "hint\ndump\nwait 1\ndump\nwait 1.5\ndump\n");
    ASSERT_EQ(dumps.size(), 3u);
    const std::string direction = dumps[0]["game"]["hint"].text;
    ASSERT_EQ(dumps[0]["game"]["hint"].kind, testjson::Value::String);
    int d = 0;
    while (d < 4 && direction != kDirections[d])
        ++d;
    ASSERT_LT(d, 4) << direction;
    EXPECT_FALSE(dumps[0]["game"]["locked"][direction].flag);
    EXPECT_EQ(dumps[1]["game"]["hint"].text, direction);
    // Gone once its moment is over.
    EXPECT_EQ(dumps[2]["game"]["hint"].kind, testjson::Value::Null);
}

TEST(Hint, IsTheSameForTheSameBoardAndGoesWithTheMove) {
    engine::setLogLevel(engine::LogLevel::Error);
    const auto first = dumpsOf(kPlaying + "hint\ndump\n");
    ASSERT_EQ(first.size(), 1u);
    const std::string direction = first[0]["game"]["hint"].text;
    ASSERT_FALSE(direction.empty());
    // Asked again on the same board, the hint is the same; the move it names takes it away.
    const auto again =
        dumpsOf(kPlaying + "hint\nwait 0.5\nhint\ndump\nswipe " + direction + "\nwait 0.1\ndump\n");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0]["game"]["hint"].text, direction);
    EXPECT_EQ(again[1]["game"]["hint"].kind, testjson::Value::Null);
}

TEST(Hint, OnlyALiveBoardTakesOne) {
    engine::setLogLevel(engine::LogLevel::Error);
    struct Case {
        const char* name;
        std::string script;
    };
    const Case cases[] = {
        {"the instructions before START",
         "seed 7\nsetting oeerf003 int 40\nstart\nwait 2\nlevel 20\nwait 1\n"},
        {"a move under way", kPlaying + "swipe up\nwait 0.05\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dumps = dumpsOf(c.script + "hint\ndump\n");
        ASSERT_EQ(dumps.size(), 1u);
        EXPECT_EQ(dumps[0]["game"]["hint"].kind, testjson::Value::Null);
    }
}

TEST(Hint, ChangesNothingInTheGameAndIsInItsRecord) {
    engine::setLogLevel(engine::LogLevel::Error);
    const std::filesystem::path record =
        std::filesystem::temp_directory_path() / ("numbrel-hint-" + std::to_string(::getpid()) + ".txt");
    const std::string moves = "swipe left\nwait 1.5\nswipe up\nwait 1.5\n";
    const auto plain = dumpsOf(kPlaying + moves + "swipe right\nwait 3\ndump\n");
    const auto hinted =
        dumpsOf(kPlaying + "hint\nwait 0.5\n" + moves + "hint\nwait 0.5\nswipe right\nwait 2.5\ndump\n" +
                "save-record " + record.string() + "\n");
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(hinted.size(), 1u);
    EXPECT_EQ(gameWithoutHint(plain[0]), gameWithoutHint(hinted[0]));

    // The record has both presses of the hint key where they came, and plays back to the board.
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(record);
    const std::string press = "key-pressed " + std::to_string(static_cast<int>(engine::KeyCode::Help));
    const size_t firstPress = text.str().find(press);
    ASSERT_NE(firstPress, std::string::npos) << text.str().substr(0, 400);
    EXPECT_NE(text.str().find(press, firstPress + 1), std::string::npos);
    std::ostringstream replayed;
    sim::Simulator simulator;
    ASSERT_EQ(simulator.replay(text.str(), "hint record", replayed), 0);
    testjson::Value replay;
    ASSERT_TRUE(testjson::parse(replayed.str(), replay));
    EXPECT_EQ(gameWithoutHint(replay), gameWithoutHint(hinted[0]));
}
