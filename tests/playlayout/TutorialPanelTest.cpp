// The tutorial's text panel at every step of levels 1 and 3, read from the dump: it rests below
// the centre tile (above it while level 3 explains the bottom row), and its text covers no row
// total and no other text, centred on the board, in phone, tall, tablet and landscape frames and
// in languages of each font.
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

// A step's panel rests well within these.
constexpr const char* kAfterTap = "wait 0.8";
constexpr const char* kAfterSwipe = "wait 4";

class TutorialPanel : public ::testing::TestWithParam<Case> {
protected:
    // Plays a tutorial level from its first step: `moves` are "tap" or a swipe direction, each
    // followed by a dump once the next step's panel rests.
    std::vector<testjson::Value> play(int level, const std::vector<std::string>& moves) const {
        const Case& c = GetParam();
        const std::string centre = std::to_string(c.width / 2) + " " + std::to_string(c.height / 2);
        std::string script = "seed 11\nlang " + std::string(c.language) + "\nsize " +
                             std::to_string(c.width) + " " + std::to_string(c.height) +
                             "\nstart\nwait 2\nlevel " + std::to_string(level) + "\nwait 2\ndump\n";
        for (const std::string& move : moves)
            script += move == "tap" ? "tap " + centre + "\n" + kAfterTap + "\ndump\n"
                                    : "swipe " + move + "\n" + kAfterSwipe + "\ndump\n";
        return dumptexts::run(script);
    }

    // Every dump shows the expected step, and its panel text clears every other text.
    void expectClearPanels(const std::vector<testjson::Value>& dumps, int firstStep) const {
        const int width = GetParam().width;
        for (size_t i = 0; i < dumps.size(); ++i) {
            const testjson::Value& dump = dumps[i];
            const int step = static_cast<int>(dump["game"]["tutorialStep"].number);
            ASSERT_EQ(step, firstStep + static_cast<int>(i)) << "the script lost its way in the tutorial";
            SCOPED_TRACE("step " + std::to_string(step));
            const std::vector<Shown> shown = dumptexts::texts(dump);
            // The panel's text: the longest on screen (row totals, the score and the HUD are short).
            const Shown* panel = nullptr;
            for (const Shown& s : shown)
                if (!panel || s.text.size() > panel->text.size()) panel = &s;
            ASSERT_NE(panel, nullptr);
            ASSERT_GT(panel->text.size(), 8u) << dumptexts::describe(*panel);
            for (const Shown& other : shown) {
                if (&other == panel) continue;
                EXPECT_FALSE(dumptexts::overlap(panel->box, other.box))
                    << dumptexts::describe(*panel) << " covers " << dumptexts::describe(other);
            }
            EXPECT_NEAR(panel->box.midX(), 0.5 * width, 1.0) << "off centre: " << dumptexts::describe(*panel);
            EXPECT_GE(panel->box.x, 0.0);
            EXPECT_LE(panel->box.x + panel->box.w, width);
        }
    }
};

TEST_P(TutorialPanel, LevelOnesTextClearsTheRowTotalsAtEveryStep) {
    const auto dumps = play(0, {"tap", "tap", "tap", "tap", "up", "tap", "tap", "tap", "right", "tap", "tap",
                                "tap", "tap", "left"});
    ASSERT_EQ(dumps.size(), 15u);
    expectClearPanels(dumps, 0);
}

TEST_P(TutorialPanel, LevelThreesTextClearsTheRowTotalsBelowAndAboveTheCentre) {
    const auto dumps = play(2, {"tap", "tap", "tap", "tap", "down", "tap", "tap"});
    ASSERT_EQ(dumps.size(), 8u);
    expectClearPanels(dumps, 20);
    // Steps 22 and 23 speak of the bottom row: their panel rests above the centre tile; the
    // others below it.
    auto panelY = [&](size_t i) {
        Shown longest;
        for (const Shown& s : dumptexts::texts(dumps[i]))
            if (s.text.size() > longest.text.size()) longest = s;
        return longest.box.y;
    };
    const double centre = 0.5 * GetParam().height;
    EXPECT_GT(panelY(3), centre - 0.1 * GetParam().height);
    EXPECT_LT(panelY(1), panelY(3));
    EXPECT_LT(panelY(5), panelY(3));
}

INSTANTIATE_TEST_SUITE_P(Shapes, TutorialPanel,
                         ::testing::Values(Case{"en", 360, 640}, Case{"en", 540, 960}, Case{"en", 1080, 2400},
                                           Case{"en", 820, 1180}, Case{"en", 1536, 2048},
                                           // a landscape window's portrait frame
                                           Case{"en", 405, 720}, Case{"ru", 360, 640}, Case{"de", 1080, 2400},
                                           Case{"es", 820, 1180}, Case{"ja", 540, 960},
                                           Case{"zh-Hant", 1536, 2048}, Case{"ko", 405, 720}));

} // namespace
