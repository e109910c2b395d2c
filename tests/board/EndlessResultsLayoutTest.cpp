// At the end of an endless game the game's score and the best score each stand as a block: the
// caption on its tab, the number below the tab, the two blocks apart and on screen.
#include <gtest/gtest.h>

#include <sstream>

#include "BoardFixture.h"
#include "board/Hud.h"
#include "board/ResultsPanel.h"
#include "model/GoalTypes.h"

namespace {

// Plays an endless game to its end on several frame sizes and measures the two score blocks on the
// results. Each case sets the frame and the goal type, three locked rows and a last swipe end the
// game, and the bounding boxes are compared once the slide is over. The score block uses nodes of
// the HUD, the best block those of the results panel.
struct EndCase {
    float width;
    float height;
    int endlessGoalType;
};
// GoogleTest finds this by argument-dependent lookup to name a failing case, so it has to stay in
// the namespace of EndCase.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.width << "x" << c.height << " type " << c.endlessGoalType; }

class EndlessResults : public BoardFixture, public ::testing::WithParamInterface<EndCase> {
protected:
    // The scene is laid out for the same size that the on-screen check later uses as its bounds.
    engine::Size frameSize() const override { return {GetParam().width, GetParam().height}; }
};

std::string text(const engine::Rect& r) {
    std::ostringstream out;
    out << "[" << r.getMinX() << ", " << r.getMinY() << " .. " << r.getMaxX() << ", " << r.getMaxY() << "]";
    return out.str();
}
// Shared edges count as inside, with no tolerance.
bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.getMinX() >= outer.getMinX() && inner.getMaxX() <= outer.getMaxX() &&
           inner.getMinY() >= outer.getMinY() && inner.getMaxY() <= outer.getMaxY();
}
bool overlaps(const engine::Rect& a, const engine::Rect& b) {
    constexpr float slack = 0.5f; // touching edges are not an overlap
    return a.getMinX() + slack < b.getMaxX() && b.getMinX() + slack < a.getMaxX() &&
           a.getMinY() + slack < b.getMaxY() && b.getMinY() + slack < a.getMaxY();
}

TEST_P(EndlessResults, ScoreAndBestEachSitAsCaptionOnTabAndNumberBelow) {
    Selection s;
    s.goalType = GetParam().endlessGoalType;
    s.endless = true;
    startGame(s);
    presetOneSwipeFromTheLastLockOut();
    swipe(PlayScene::Up);
    advance(8.0); // the lock-out, the results' slide and its skew have run out
    ASSERT_TRUE(scene->gameEnded());

    struct Block {
        const char* name;
        const engine::Node* caption;
        const engine::Node* tab;
        const engine::Node* number;
    };
    const Block blocks[2] = {{"score", scene->probe().hud.goalCaption, scene->probe().hud.progressTab,
                              scene->probe().hud.progressLabel},
                             {"best", scene->probe().results.bestCaption, scene->probe().results.bestTab,
                              scene->probe().results.bestValueLabel}};
    engine::Rect whole[2];
    for (int i = 0; i < 2; ++i) {
        const Block& b = blocks[i];
        SCOPED_TRACE(b.name);
        // Stops before a missing node is dereferenced below.
        ASSERT_TRUE(b.caption && b.tab && b.number);
        const engine::Rect caption = b.caption->getBoundingBox();
        const engine::Rect tab = b.tab->getBoundingBox();
        const engine::Rect number = b.number->getBoundingBox();
        EXPECT_TRUE(inside(caption, tab)) << "caption " << text(caption) << " tab " << text(tab);
        EXPECT_FALSE(overlaps(number, tab)) << "number " << text(number) << " tab " << text(tab);
        // The y axis points up, so the number's top edge is its largest y.
        EXPECT_LT(number.getMaxY(), tab.getMidY()) << "the number stands below its tab";
        // The caption lies within the tab, so tab and number span the block.
        whole[i] = tab.unionWith(number);
        EXPECT_TRUE(inside(whole[i], engine::Rect(0, 0, GetParam().width, GetParam().height))) << text(whole[i]);
    }
    EXPECT_FALSE(overlaps(whole[0], whole[1])) << text(whole[0]) << " and " << text(whole[1]);
}

// The last width is integer arithmetic, 1280 * 9 / 16 = 720, which makes that frame a square.
INSTANTIATE_TEST_SUITE_P(Shapes, EndlessResults,
                         ::testing::Values(EndCase{540, 960, 0}, EndCase{1080, 2400, 0}, EndCase{1536, 2048, 0},
                                           EndCase{768, 1024, GoalTypes::Rebound},
                                           EndCase{540, 960, GoalTypes::Detonator}, EndCase{1280 * 9 / 16, 720, 0}));

} // namespace
