// The colour-blind cue on the board: a shape per row colour on the row's tiles and beside its
// label, the centre tile's sign as a shape, all only while the setting is on.

#include <set>
#include <string>

#include "board/BoardFixture.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "tile/ColourCue.h"

namespace {

constexpr const char* kColourCueKey = "oeerf019";
// Indexed by the PlayScene direction values, so the order must stay up, right, down, left to match
// the loops that run from Up to Left.
const char* const kDirectionNames[4] = {"up", "right", "down", "left"};

// Maps the node's own content rectangle, with its corner at 0,0, through its world transform. A
// label and the mark parented to it thus become comparable in one space.
engine::Rect worldBox(const engine::Node* node) {
    return node->nodeToWorldTransform().applyToRect(
        engine::Rect(0, 0, node->getContentSize().width, node->getContentSize().height));
}

// Returns the first child that is a Sprite, skipping children of other types, or null when there
// is none. The label keeps ownership of the result.
const engine::Sprite* labelMark(const engine::Label* label) {
    for (const auto& child : label->getChildren())
        if (auto* sprite = dynamic_cast<const engine::Sprite*>(child.get())) return sprite;
    return nullptr;
}

class ColourCueBoard : public BoardFixture, public ::testing::WithParamInterface<bool> {
protected:
    // The setting has to be in the store before the app starts, since the tests expect the
    // launched app to have picked it up.
    void beforeLaunch() override { store().setBool(kColourCueKey, GetParam()); }

    PlayScene* startBoard() {
        PlayScene* s = startGame({});
        // Numbers, negatives and empty places in every row.
        s->presetRow(PlayScene::Up, {1, -2});
        s->presetRow(PlayScene::Right, {3});
        s->presetRow(PlayScene::Down, {-1, 4, 2});
        // Given no numbers, this row still holds tiles, so blank slots are checked for the cue as
        // well.
        s->presetRow(PlayScene::Left, {});
        tick();
        return s;
    }
};

TEST_P(ColourCueBoard, EachRowCarriesAShapeOfItsOwnOnItsTilesAndLabelOnlyWhenOn) {
    const bool on = GetParam();
    PlayScene* s = startBoard();
    // Stops at once if the stored setting did not reach the app, so later failures point to the
    // shapes themselves.
    ASSERT_EQ(app->colourCueOn, on);
    std::set<std::string> shapes;
    for (int d = PlayScene::Up; d <= PlayScene::Left; ++d) {
        SCOPED_TRACE(kDirectionNames[d]);
        const PlayScene::Row& row = s->probe().view.rowForDirection(d);
        // Guards the front() call below, which is undefined on an empty row.
        ASSERT_FALSE(row.empty());
        const std::string rowShape = row.front()->cueShown();
        for (const GameTile* tile : row)
            EXPECT_EQ(tile->cueShown(), rowShape) << "slot with " << tile->tileNumber;
        const std::string labelShape = colourcue::rowLabelShape(s->probe().view.labelForDirection(d));
        if (on) {
            EXPECT_EQ(rowShape, colourcue::rowShape(row.front()->skinPrefix));
            EXPECT_FALSE(rowShape.empty());
            EXPECT_EQ(labelShape, rowShape);
            const engine::Sprite* mark = labelMark(s->probe().view.labelForDirection(d));
            ASSERT_NE(mark, nullptr);
            // A mark can exist as a node and still have no picture, so the frame is checked
            // separately.
            EXPECT_NE(mark->getSpriteFrame(), nullptr) << "the mark's picture is missing";
        } else {
            EXPECT_EQ(rowShape, "");
            EXPECT_EQ(labelShape, "");
            EXPECT_EQ(labelMark(s->probe().view.labelForDirection(d)), nullptr);
        }
        shapes.insert(rowShape);
    }
    // The set drops duplicates: four different shapes leave 4 entries when on, while four empty
    // strings collapse to 1 when off.
    EXPECT_EQ(shapes.size(), on ? 4u : 1u) << "rows must not share a shape";
    EXPECT_EQ(missingAssets(), 0);
}

TEST_P(ColourCueBoard, TheCentreTileShowsItsSignAsAShape) {
    const bool on = GetParam();
    PlayScene* s = startBoard();
    struct Case {
        int number;
        const char* shape;
    };
    // Going from 3 to -2 to 5 changes the sign both ways, so a shape left over from the previous
    // number would show up.
    for (const Case& c : {Case{3, "Plus"}, Case{-2, "Minus"}, Case{5, "Plus"}}) {
        SCOPED_TRACE(c.number);
        s->probe().view.centreTile->setTileNumber(c.number, false);
        EXPECT_EQ(s->probe().view.centreTile->cueShown(), on ? c.shape : "");
    }
    // A special centre tile is told by its icon: no sign.
    s->probe().view.centreTile->setStar(true);
    EXPECT_EQ(s->probe().view.centreTile->cueShown(), "");
}

// Bool() runs each ColourCueBoard test with false and true, and the lambda turns the value into
// the test name's ending.
INSTANTIATE_TEST_SUITE_P(OnAndOff, ColourCueBoard, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "On" : "Off";
                         });

class ColourCueOn : public BoardFixture {
protected:
    void beforeLaunch() override { store().setBool(kColourCueKey, true); }
};

TEST_F(ColourCueOn, TheShapeStaysThroughEveryLookATileTakes) {
    PlayScene* s = startGame({});
    // Index 2 needs at least three tiles in the row, even though no numbers were preset.
    GameTile* tile = s->probe().view.rowForDirection(PlayScene::Up)[2];
    const std::string shape = colourcue::rowShape(tile->skinPrefix);
    ASSERT_FALSE(shape.empty());
    struct Step {
        const char* name;
        // A plain function pointer, so the steps below must be lambdas without captures and act
        // only on the tile passed in.
        void (*apply)(GameTile*);
    };
    // The steps run in order on one tile and build on each other: "mimic" first clears the star,
    // "stuck" clears the mimic, and "unlocking" needs the lock shown just before it.
    const Step steps[] = {
        {"number", [](GameTile* t) { t->setTileNumber(4, true); }},
        {"negative", [](GameTile* t) { t->setTileNumber(-3, false); }},
        {"star", [](GameTile* t) { t->setStar(true); }},
        {"mimic", [](GameTile* t) { t->setStar(false), t->setMimic(true); }},
        {"stuck", [](GameTile* t) { t->setMimic(false), t->setStuck(true); }},
        {"locked row", [](GameTile* t) { t->setStuck(false), t->setTileNumber(2, false), t->showLock(); }},
        {"unlocking", [](GameTile* t) { t->showUnlock(); }},
        {"end of game", [](GameTile* t) { t->setComplete(""); }},
        {"empty again", [](GameTile* t) { t->setTileNumber(0, false); }},
        {"new prefix", [](GameTile* t) { t->setSkinPrefix(t->skinPrefix); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply(tile);
        EXPECT_EQ(tile->cueShown(), shape);
    }
    tile->setColourCue(false);
    EXPECT_EQ(tile->cueShown(), "");
    // Looks at the skeleton's attachment too, so the shape must be gone from what is drawn as well
    // as from what the tile reports.
    EXPECT_EQ(tile->blankSkeleton->getAttachmentName("cue"), "");
    EXPECT_EQ(missingAssets(), 0);
}

TEST_F(ColourCueOn, ALabelsMarkKeepsToItsSideAsTheTextChangesWidth) {
    PlayScene* s = startGame({});
    // Six, four, then five characters: the text shrinks and grows again, so a mark placed only
    // once would end up overlapping or off centre.
    for (const char* text : {"-13/11", "0/11", "10/11"}) {
        for (int d = PlayScene::Up; d <= PlayScene::Left; ++d) {
            SCOPED_TRACE(std::string(kDirectionNames[d]) + " " + text);
            engine::Label* label = s->probe().view.labelForDirection(d);
            s->showRowText(label, text);
            tick();
            const engine::Sprite* mark = labelMark(label);
            ASSERT_NE(mark, nullptr);
            const engine::Rect textBox = worldBox(label);
            const engine::Rect markBox = worldBox(mark);
            if (d == PlayScene::Up || d == PlayScene::Down) {
                // Before the text, level with it.
                EXPECT_LE(markBox.getMaxX(), textBox.getMinX());
                // The tolerance scales with the text: a box 40 high allows the centres to differ
                // by 2.
                EXPECT_NEAR(markBox.getMidY(), textBox.getMidY(), 0.05f * textBox.size.height);
            } else {
                // Above the text, centred on it.
                EXPECT_GE(markBox.getMinY(), textBox.getMaxY());
                EXPECT_NEAR(markBox.getMidX(), textBox.getMidX(), 0.05f * textBox.size.width);
            }
        }
    }
}

} // namespace
