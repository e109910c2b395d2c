// A game played with keys keeps the keys in its record, and nothing in their place: the replay
// presses them again and reaches the same step, where a tap added beside a key would go on twice.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "resume/SimRun.h"

namespace {

int linesStartingWith(const std::string& text, const std::string& prefix) {
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) ++n;
    return n;
}

TEST(KeyboardRecord, TheTutorialsKeysReplayToTheSameStep) {
    simrun::Folder folder;
    const std::string record = folder.path() + "/tutorial.record";
    // A first launch goes straight to the first tutorial level.
    const simrun::Result live = simrun::run(folder.path(), "live",
                                            "seed 3\nsize 540 960\nstart\nwait 4\n"
                                            "key enter\nwait 1.2\nkey space\nwait 1.2\nkey enter\nwait 1.2\n"
                                            "dump\nsave-record " + record + "\n");
    ASSERT_EQ(live.status, 0) << live.err;
    ASSERT_EQ(live.dumps().size(), 1u);
    ASSERT_EQ(simrun::gameField(live.dumps()[0], "tutorialStep"), "3") << "three keys, three steps";

    const std::string text = simrun::readFile(record);
    EXPECT_EQ(linesStartingWith(text, "key-pressed 2"), 2) << "Enter";
    EXPECT_EQ(linesStartingWith(text, "key-pressed 3"), 1) << "Space";
    EXPECT_EQ(linesStartingWith(text, "touch-"), 0) << "a key became a touch in the record";

    const simrun::Result replayed = simrun::run(folder.path(), "replayed", "", "--replay " + record);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    ASSERT_FALSE(replayed.dumps().empty());
    EXPECT_EQ(simrun::gameField(replayed.dumps().back(), "tutorialStep"), "3");
}

} // namespace
