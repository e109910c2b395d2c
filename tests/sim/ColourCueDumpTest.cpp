// The dump shows the colour-blind cue: each row's shape on its tiles and label while it is on,
// and nothing of it while it is off (so the dumps of games without it stay as they were).
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "ScriptReader.h"
#include "Simulator.h"
#include "desktop/MiniJson.h"

namespace {

std::string lastDump(const std::string& settings) {
    const std::string script = "seed 5\nsetting oeerf003 int 70\n" + settings +
                               "start\nwait 2\nlevel 12\nwait 1\nkey enter\nwait 1\n"
                               "swipe up\nwait 0.6\nswipe left\nwait 0.6\nswipe down\nwait 0.6\ndump\n";
    sim::ScriptError error;
    auto commands = sim::parseScript(script, error);
    EXPECT_TRUE(commands.has_value()) << error.line << ": " << error.message;
    if (!commands) return {};
    std::ostringstream out;
    sim::Simulator simulator;
    EXPECT_EQ(simulator.run(*commands, out), 0);
    std::string text = out.str();
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

testjson::Value parse(const std::string& line) {
    testjson::Value value;
    EXPECT_TRUE(testjson::Parser(line).parse(value)) << line.substr(0, 200);
    return value;
}

const char* const kDirections[4] = {"up", "right", "down", "left"};

TEST(ColourCueDump, OnEveryRowShowsItsOwnShapeOnEachTileAndItsLabel) {
    const testjson::Value dump = parse(lastDump("setting oeerf019 bool true\n"));
    const testjson::Value& game = dump["game"];
    ASSERT_EQ(game.kind, testjson::Value::Object);
    std::set<std::string> shapes;
    for (const char* d : kDirections) {
        SCOPED_TRACE(d);
        const testjson::Value& row = game["rows"][d];
        ASSERT_EQ(row.items.size(), 7u);
        const std::string shape = game["labelCues"][d].text;
        EXPECT_FALSE(shape.empty());
        for (const testjson::Value& tile : row.items)
            EXPECT_EQ(tile["cue"].text, shape);
        shapes.insert(shape);
    }
    EXPECT_EQ(shapes.size(), 4u);
    // The queue's numbers show their sign.
    for (const testjson::Value& tile : game["queue"].items) {
        const double n = tile["n"].number;
        if (tile["star"].flag || tile["mimic"].flag || tile["stuck"].flag) continue;
        EXPECT_EQ(tile["cue"].text, n > 0 ? "Plus" : "Minus") << n;
    }
}

TEST(ColourCueDump, OffByDefaultTheDumpSaysNothingOfIt) {
    const std::string line = lastDump("");
    const testjson::Value dump = parse(line);
    ASSERT_EQ(dump["game"].kind, testjson::Value::Object);
    EXPECT_FALSE(dump["game"].has("labelCues"));
    EXPECT_EQ(line.find("\"cue\""), std::string::npos);
    // Switched off in the store, the same game and the same picture: only the store's list differs.
    const std::string off = lastDump("setting oeerf019 bool false\n");
    EXPECT_EQ(off.substr(0, off.find("\"settings\"")), line.substr(0, line.find("\"settings\"")));
}

} // namespace
