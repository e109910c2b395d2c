// The mode cards on a level's panel before START (one card, two cards) and on the pause panel,
// read from the dump: a card's title and its instruction never run into each other, nor into
// any other text, in the translations whose long names or three-line instructions once did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DumpTexts.h"

namespace {

using dumptexts::Shown;

struct Case {
    const char* language;
    int width;
    int height;
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.language << " " << c.width << "x" << c.height;
}

// Against the clock (one card), and clearance against the clock (two), for a player who has
// reached them.
constexpr int kOneCardLevel = 13;
constexpr int kTwoCardLevel = 33;

class ModeCards : public ::testing::TestWithParam<Case> {
protected:
    std::string opening(int level) const {
        const Case& c = GetParam();
        return "seed 25\nlang " + std::string(c.language) + "\nsize " + std::to_string(c.width) + " " +
               std::to_string(c.height) + "\nsetting oeerf003 int 350\nstart\nwait 3\nlevel " +
               std::to_string(level) + "\nwait 1.5\ndump\n";
    }
    static std::string tapOn(const testjson::Value& dump, const std::string& button) {
        const dumptexts::Box box = dumptexts::boxOf(dump["buttons"][button]);
        EXPECT_GT(box.w, 0.0) << "no " << button << " in the dump";
        return "tap " + std::to_string(box.midX()) + " " + std::to_string(box.y + 0.5 * box.h) + "\n";
    }
    // The level's panel, then its pause panel after START.
    std::vector<testjson::Value> panelAndPause(int level) const {
        const auto first = dumptexts::run(opening(level));
        if (first.size() != 1) return first;
        return dumptexts::run(opening(level) + tapOn(first[0], "startButton") + "wait 3\n" +
                              tapOn(first[0], "settingsButton") + "wait 2\ndump\n");
    }
    static void expectReadable(const testjson::Value& dump, const Case& c, size_t cards) {
        const std::vector<Shown> shown = dumptexts::texts(dump);
        // Every card shows its title and its instruction.
        ASSERT_GE(shown.size(), 2 * cards);
        for (size_t i = 0; i < shown.size(); ++i) {
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(dumptexts::overlap(shown[i].box, shown[j].box))
                    << dumptexts::describe(shown[i]) << " runs into " << dumptexts::describe(shown[j]);
            const dumptexts::Box& b = shown[i].box;
            EXPECT_TRUE(b.x >= -0.5 && b.y >= -0.5 && b.x + b.w <= c.width + 0.5 &&
                        b.y + b.h <= c.height + 0.5)
                << dumptexts::describe(shown[i]) << " leaves the screen";
        }
    }
};

TEST_P(ModeCards, OneCardsTitleClearsItsInstructionBeforeStartAndOnPause) {
    const auto dumps = panelAndPause(kOneCardLevel);
    ASSERT_EQ(dumps.size(), 2u);
    ASSERT_TRUE(dumps[1]["buttons"].has("panelQuitButton")) << "the pause panel did not open";
    SCOPED_TRACE("before START");
    expectReadable(dumps[0], GetParam(), 1);
    SCOPED_TRACE("paused");
    expectReadable(dumps[1], GetParam(), 1);
}

TEST_P(ModeCards, TwoCardsTitlesClearTheirInstructions) {
    const auto dumps = dumptexts::run(opening(kTwoCardLevel));
    ASSERT_EQ(dumps.size(), 1u);
    expectReadable(dumps[0], GetParam(), 2);
}

INSTANTIATE_TEST_SUITE_P(Translations, ModeCards,
                         ::testing::Values(Case{"en", 360, 640}, Case{"es", 540, 960}, Case{"de", 1080, 2400},
                                           Case{"it", 820, 1180}, Case{"fr", 1536, 2048},
                                           Case{"ru", 405, 720}, Case{"ru", 1080, 2400}, Case{"it", 360, 640},
                                           Case{"es", 1536, 2048}, Case{"fr", 360, 640}));

} // namespace
