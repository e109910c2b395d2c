// A side row's sum label of five or six characters stays in the room between its row and the
// centre tile, in the phone and tablet layouts.
#include <gtest/gtest.h>

#include <vector>

#include "BoardFixture.h"

namespace {

// A frame size, the row to fill, the numbers to put there and the text their sum must give, such
// as {-3, -3, -3, -4} for "-13/11".
struct LabelCase {
    float width;
    float height;
    int direction;
    std::vector<int> numbers;
    const char* text;
};
void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " row " << c.direction << " \"" << c.text << "\"";
}

// Takes the frame size from the case, so the board is laid out for that screen before the label is
// measured.
class RowLabelFit : public BoardFixture, public ::testing::WithParamInterface<LabelCase> {
protected:
    engine::Size frameSize() const override { return {GetParam().width, GetParam().height}; }
};

// The blank skeleton's box is in the tile's own space. The tile's world transform carries it to
// the screen, where it can be compared with the label's box.
engine::Rect screenBox(const GameTile* tile) {
    return tile->nodeToWorldTransform().applyToRect(tile->blankSkeleton->getBoundingBox());
}

// Edges that only touch do not count as overlapping, since all four comparisons are strict.
bool overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

TEST_P(RowLabelFit, TheSumClearsTheCentreTileAndItsRow) {
    const LabelCase& c = GetParam();
    startGame({});
    // The row is filled before anything is measured, because the label's width depends on the sum
    // it shows.
    scene->presetRow(c.direction, c.numbers);
    engine::Label* label = scene->probe().view.labelForDirection(c.direction);
    ASSERT_NE(label, nullptr);
    // Confirms that the long text is really on show. A shorter one could fit without proving
    // anything.
    ASSERT_EQ(label->getString(), c.text);
    const engine::Rect box = label->getBoundingBox(); // the scene's own child: screen points

    const engine::Rect centre = screenBox(scene->probe().view.centreTile);
    EXPECT_FALSE(overlaps(box, centre)) << "label [" << box.getMinX() << ", " << box.getMaxX() << "] centre ["
                                        << centre.getMinX() << ", " << centre.getMaxX() << "]";
    // The outline is a separate node with its own box, so clearing the centre tile does not settle
    // it.
    ASSERT_NE(scene->probe().view.centreOutline, nullptr);
    EXPECT_FALSE(overlaps(box, scene->probe().view.centreOutline->getBoundingBox()))
        << "the centre tile's outline";
    // Every tile object of the row is checked, not just as many as the case has numbers.
    for (const GameTile* tile : scene->probe().view.rowForDirection(c.direction))
        EXPECT_FALSE(overlaps(box, screenBox(tile))) << "a tile of its own row";
    // Fitted, not shrunk away: at least half the height of a four-character sum.
    EXPECT_GT(box.size.height,
              0.5f * scene->probe().view.labelForDirection(PlayScene::Up)->getBoundingBox().size.height);
}

// Both side rows appear, with two-digit and negative sums, because a minus sign widens the text as
// a digit does.
INSTANTIATE_TEST_SUITE_P(
    Table, RowLabelFit,
    ::testing::Values(LabelCase{540, 960, PlayScene::Right, {9, 4}, "13/11"},
                      LabelCase{540, 960, PlayScene::Left, {9, 4}, "13/11"},
                      LabelCase{540, 960, PlayScene::Right, {-3, -3, -3, -4}, "-13/11"},
                      LabelCase{540, 960, PlayScene::Left, {-3}, "-3/11"},
                      LabelCase{1080, 2400, PlayScene::Right, {9, 9}, "18/11"},
                      LabelCase{1536, 2048, PlayScene::Right, {9, 4}, "13/11"},
                      LabelCase{1536, 2048, PlayScene::Left, {-5, -5, -5}, "-15/11"},
                      LabelCase{768, 1024, PlayScene::Left, {9, 9}, "18/11"}));

} // namespace
