/*
 * Each call to run() plays one script on its own Simulator and parses every output line as one
 * dump. texts() turns a dump into pairs of string and box, which overlap() compares and describe()
 * prints in failure messages. Problems are reported as gtest expectations that don't stop the
 * caller, and a script that doesn't parse gives an empty list, so check the number of dumps before
 * indexing.
 */
#pragma once
// Runs simulator scripts in-process and reads their dumps' "texts": what a player reads and
// where, in screen points.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptReader.h"
#include "Simulator.h"
#include "desktop/MiniJson.h"
#include "engine/core/Log.h"

namespace dumptexts {

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double midX() const { return x + 0.5 * w; }
};

struct Shown {
    std::string text;
    Box box;
};

/// Every dump line of a script, parsed.
inline std::vector<testjson::Value> run(const std::string& script) {
    engine::setLogLevel(engine::LogLevel::Error);
    sim::ScriptError error;
    auto commands = sim::parseScript(script, error);
    EXPECT_TRUE(commands.has_value()) << "line " << error.line << ": " << error.message;
    std::vector<testjson::Value> dumps;
    if (!commands) return dumps;
    std::ostringstream out;
    sim::Simulator simulator;
    EXPECT_EQ(simulator.run(*commands, out), 0);
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        testjson::Value value;
        // A line that fails to parse is still added, so the list keeps one entry per output line.
        EXPECT_TRUE(testjson::Parser(line).parse(value)) << line.substr(0, 200);
        dumps.push_back(value);
    }
    return dumps;
}

inline Box boxOf(const testjson::Value& box) {
    return Box{box[0].number, box[1].number, box[2].number, box[3].number};
}

inline std::vector<Shown> texts(const testjson::Value& dump) {
    std::vector<Shown> out;
    for (const testjson::Value& t : dump["texts"].items)
        out.push_back(Shown{t["text"].text, boxOf(t["box"])});
    return out;
}

/// Shared area, with the half point the gallery's check allows for rounding.
inline bool overlap(const Box& a, const Box& b) {
    constexpr double slack = 0.5;
    // Negative when there is a gap: spans 0..10 and 12..20 give 10 - 12 = -2. Boxes that merely
    // touch give 0 and don't overlap.
    const double w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const double h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > slack && h > slack;
}

inline std::string describe(const Shown& s) {
    std::ostringstream out;
    std::string text = s.text.substr(0, 40);
    // Keeps a text of several lines on one line of the failure message.
    for (char& c : text)
        if (c == '\n') c = '/';
    out << "'" << text << "' [" << s.box.x << ", " << s.box.y << ", " << s.box.w << ", " << s.box.h << "]";
    return out.str();
}

} // namespace dumptexts
