// The tile node: numbers, special looks, the rebound mark, score tags, covering and layout.

#include "tile/GameTile.h"
#include "board/PlayScene.h"
#include "engine/graphics/Label.h"
#include "engine/graphics/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "support/GameFixture.h"

namespace {

// Tests build tiles in one play scene per test, drive them through their setters, and read back
// the skin name, visibility, animation, position or scale of the tile's layers. makeTile() creates
// the scene on first use and adds each new tile to it. Until a test hands the scene to the
// Director, owner keeps it alive while scene is only a plain pointer into it. The tests that let
// time pass make that handover first, then tick, then advance.
class GameTileTest : public GameFixture {
protected:
    // The scene goes before the base fixture tears down. In a test that moved owner into the
    // Director, the pointer is already empty and the reset does nothing.
    void TearDown() override {
        owner.reset();
        GameFixture::TearDown();
    }
    /// A row-coloured tile of a scene whose goal type the test may change.
    GameTile* makeTile(const std::string& prefix = "blue") {
        // Goal type and level index are set before create(). Later calls skip this block, so
        // several tiles of one test share a parent.
        if (!scene) {
            app->currentGoalType = 0;
            app->currentLevelIndex = 20;
            owner = PlayScene::create();
            scene = owner.get();
        }
        GameTile* tile = scene->addChild(GameTile::create());
        // The tile gets its own copy of the goal type, so a test can overwrite it for one tile and
        // leave the scene alone.
        tile->boardGoalType = scene->probe().goalType;
        tile->setSkinPrefix(prefix);
        return tile;
    }
    std::string numberSkin(const GameTile* tile) const { return tile->numberSkeleton->getSkinName(); }
    // Counts over the whole list of started sounds, so a caller has to compare a reading before
    // the action with one after it.
    int placeSounds() const {
        int n = 0;
        for (const std::string& file : startedSounds())
            n += file == "tilePlace.mp3" ? 1 : 0;
        return n;
    }

    std::unique_ptr<PlayScene> owner;
    PlayScene* scene = nullptr;
};

TEST_F(GameTileTest, NumbersOutsideTheRangeShowAnEmptyPlace) {
    struct Case {
        int n;
        int expected;
        const char* skin; // nullptr: the number layer is hidden
    };
    // -9 and 9 are the last values that show; 10 and -10, one step beyond, are stored as 0 and
    // look exactly like 0.
    const Case cases[] = {
        {0, 0, nullptr}, {10, 0, nullptr}, {-10, 0, nullptr}, {-9, -9, "blue-9"}, {9, 9, "blue9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        GameTile* tile = makeTile();
        // Starting from a visible 4 makes the empty cases prove something: the number layer has to
        // be hidden again, not merely left hidden.
        tile->setTileNumber(4, false);
        tile->setTileNumber(c.n, false);
        EXPECT_EQ(tile->tileNumber, c.expected);
        EXPECT_EQ(tile->numberSkeleton->isVisible(), c.skin != nullptr);
        EXPECT_EQ(tile->blankSkeleton->isVisible(), c.skin == nullptr);
        if (c.skin) {
            EXPECT_EQ(numberSkin(tile), c.skin);
        }
    }
    GameTile* plain = makeTile("");
    plain->setTileNumber(-3, false);
    EXPECT_EQ(numberSkin(plain), "-3");
}

TEST_F(GameTileTest, SpecialTileKeepsItsLookUntilItsFlagIsCleared) {
    GameTile* tile = makeTile();
    tile->setTileNumber(3, false);
    // The special look takes the number away: the 3 becomes 0, yet the number layer stays visible
    // because it now draws the star.
    tile->setStar(true);
    EXPECT_EQ(tile->tileNumber, 0);
    EXPECT_EQ(numberSkin(tile), "blueStar");
    EXPECT_TRUE(tile->numberSkeleton->isVisible());
    // While the flag is set a new number is refused altogether, so the 4 is neither stored nor
    // drawn.
    tile->setTileNumber(4, true);
    EXPECT_EQ(tile->tileNumber, 0);
    EXPECT_EQ(numberSkin(tile), "blueStar");

    tile->setStar(false);
    EXPECT_EQ(numberSkin(tile), "blueStar"); // clearing the flag alone changes no look
    tile->setTileNumber(4, true);
    EXPECT_EQ(tile->tileNumber, 4);
    EXPECT_EQ(numberSkin(tile), "blue4");

    // Each setter is called through a member pointer, so one loop covers all three looks. A colour
    // prefix changes the case of the name that follows: "pinkStar" against "star".
    struct Case {
        void (GameTile::*set)(bool);
        const char* coloured;
        const char* plain;
    };
    for (const Case& c :
         {Case{&GameTile::setStar, "pinkStar", "star"}, Case{&GameTile::setMimic, "pinkMimic", "mimic"},
          Case{&GameTile::setStuck, "pinkLock", "lock"}}) {
        GameTile* coloured = makeTile("pink");
        (coloured->*c.set)(true);
        EXPECT_EQ(numberSkin(coloured), c.coloured);
        GameTile* plain = makeTile("");
        (plain->*c.set)(true);
        EXPECT_EQ(numberSkin(plain), c.plain);
    }
}

TEST_F(GameTileTest, StuckTileOfACompactorSceneShowsTheCompactorLock) {
    GameTile* tile = makeTile("orange");
    // Goal type 19 selects a lock skin without a colour prefix, although this tile is orange.
    tile->boardGoalType = 19;
    tile->setStuck(true);
    EXPECT_EQ(numberSkin(tile), "lockCompactor");
    // The lock look of a locked row is not the compactor's.
    tile->showLock();
    EXPECT_EQ(numberSkin(tile), "orangeLock");
    tile->showUnlock();
    EXPECT_EQ(numberSkin(tile), "orangeUnlock");
    // showLock() and showUnlock() change the skin only; the flag from setStuck(true) survives
    // both.
    EXPECT_TRUE(tile->isStuck);
}

TEST_F(GameTileTest, PlaceEffectsOnlyWhenAskedAndAllowed) {
    struct Case {
        bool placeEffects;
        bool withEffect;
        int sounds;
    };
    // Both the tile's own switch and the call's argument must be true; either one being false
    // suppresses sound, haptic and animation together.
    for (const Case& c : {Case{true, true, 1}, Case{true, false, 0}, Case{false, true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.placeEffects << c.withEffect);
        GameTile* tile = makeTile();
        tile->placeEffects = c.placeEffects;
        // Sounds and haptics pile up over the cases, so each case measures the difference from its
        // own start.
        const int soundsBefore = placeSounds();
        const int hapticsBefore = host.count("playMediumHaptic");
        tile->setTileNumber(5, c.withEffect);
        EXPECT_EQ(placeSounds() - soundsBefore, c.sounds);
        EXPECT_EQ(host.count("playMediumHaptic") - hapticsBefore, c.sounds);
        EXPECT_EQ(tile->numberSkeleton->getCurrentAnimationName(0), c.sounds ? "place" : "");
    }
}

TEST_F(GameTileTest, ReboundMarkPlaysOncePerChange) {
    GameTile* tile = makeTile();
    tile->setRebound(true);
    ASSERT_NE(tile->blankSkeleton->getCurrent(3), nullptr);
    // Keeping the entry lets the next check compare pointers: if setRebound(true) started the
    // animation again, track 3 would hold a different entry.
    engine::TrackEntry* off = tile->blankSkeleton->getCurrent(3);
    EXPECT_EQ(off->getAnimationName(), "off");
    tile->setRebound(true);
    EXPECT_EQ(tile->blankSkeleton->getCurrent(3), off);
    tile->setRebound(false);
    EXPECT_FALSE(tile->isRebound);
    // The animation names run opposite to the flag: setting the mark plays "off" and clearing it
    // plays "on".
    EXPECT_EQ(tile->blankSkeleton->getCurrentAnimationName(3), "on");
}

TEST_F(GameTileTest, ScoreTagByGoalFamily) {
    struct Case {
        int goalType;
        int value;
        const char* text;  // label tag; nullptr: the sprite tag
        const char* frame; // sprite tag
    };
    // The goal type decides both the kind of tag and its text: 300 under goal 0 reads "300", while
    // 3 under goal 1 gets a plus sign.
    const Case cases[] = {
        {0, 300, "300", nullptr},
        {1, 3, "+3", nullptr},
        {2, 0, nullptr, "scoreCross.png"},
        {10, 400, nullptr, "scoreTick.png"},
        {7, 100, nullptr, "scoreSmiley.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goalType);
        GameTile* tile = makeTile();
        tile->boardGoalType = c.goalType;
        tile->setAllTilesPos(200, 300);
        tile->showScoreTag(c.value);
        // The label and the sprite have different types, so the cast to Node gives the conditional
        // one common type.
        engine::Node* tag = c.text ? static_cast<engine::Node*>(tile->scoreLabel) : tile->scoreTagSprite;
        EXPECT_EQ(tag->getOpacity(), 255);
        EXPECT_EQ(tag->getPosition(), engine::Vec2(200, 300));
        if (c.text) {
            EXPECT_EQ(tile->scoreLabel->getString(), c.text);
            EXPECT_EQ(tile->scoreTagSprite->getOpacity(), 0);
        } else {
            ASSERT_NE(tile->scoreTagSprite->getSpriteFrame(), nullptr);
            EXPECT_EQ(tile->scoreTagSprite->getSpriteFrame()->getName(), c.frame);
            EXPECT_EQ(tile->scoreLabel->getOpacity(), 0);
        }
        EXPECT_EQ(tile->blankSkeleton->getCurrentAnimationName(0), "hide");
    }
}

TEST_F(GameTileTest, ScoreTagGrowsFadesAndStops) {
    GameTile* tile = makeTile();
    engine::Director::get().replaceScene(std::move(owner));
    tick();
    tile->showScoreTag(200);
    // The growth is measured against the tile's stored label scale. The label stands at twice that
    // after 0.8 seconds, and by 1.3 seconds it has faded out with no action left running.
    const float base = tile->scoreLabelScale;
    advance(0.8);
    EXPECT_NEAR(tile->scoreLabel->getScaleX(), 2.0f * base, 1e-4f);
    advance(0.5);
    EXPECT_EQ(tile->scoreLabel->getOpacity(), 0);
    EXPECT_EQ(tile->scoreLabel->getNumberOfRunningActions(), 0u);
}

TEST_F(GameTileTest, UncoverRestoresWhatWasVisibleWhenCovered) {
    GameTile* tile = makeTile();
    // With number 0 the blank layer is visible and the number layer hidden; this is the state the
    // cover has to remember.
    tile->setTileNumber(0, false);
    tile->hideWithBlank(true);
    EXPECT_TRUE(tile->blankOverlay->isVisible());
    EXPECT_FALSE(tile->blankSkeleton->isVisible());
    EXPECT_FALSE(tile->numberSkeleton->isVisible());
    // A number placed behind the cover does not show when it is lifted...
    tile->setTileNumber(3, false);
    tile->hideWithBlank(true); // ...nor does a second cover lose the saved state.
    tile->hideWithBlank(false);
    EXPECT_FALSE(tile->blankOverlay->isVisible());
    EXPECT_TRUE(tile->blankSkeleton->isVisible());
    EXPECT_FALSE(tile->numberSkeleton->isVisible());

    tile->setTileNumber(3, false);
    tile->hideWithBlank(true);
    // The saved state is reset while the tile is covered, so lifting the cover shows the blank
    // layer, although the 3 was visible when the cover went on.
    tile->resetBlankVisibles();
    tile->hideWithBlank(false);
    EXPECT_TRUE(tile->blankSkeleton->isVisible());
    EXPECT_FALSE(tile->numberSkeleton->isVisible());
}

TEST_F(GameTileTest, LayoutMovesTheThreeLayersOnly) {
    GameTile* tile = makeTile();
    engine::Director::get().replaceScene(std::move(owner));
    tick();
    const engine::Vec2 tagPosition = tile->scoreLabel->getPosition();
    tile->setAllTilesPos(100, 100);
    // The move takes 0.2 seconds. The check at 0.1 catches it under way, and the one at 0.25 finds
    // the exact end values.
    tile->moveAndScaleAllTiles(300, 500, 2.0f, 0.2f);
    advance(0.1);
    EXPECT_GT(tile->numberSkeleton->getPositionX(), 100.0f);
    advance(0.15);
    for (engine::Node* layer :
         {static_cast<engine::Node*>(tile->blankSkeleton), static_cast<engine::Node*>(tile->numberSkeleton),
          static_cast<engine::Node*>(tile->blankOverlay)}) {
        EXPECT_EQ(layer->getPosition(), engine::Vec2(300, 500));
        EXPECT_FLOAT_EQ(layer->getScaleX(), 2.0f);
    }
    EXPECT_EQ(tile->scoreLabel->getPosition(), tagPosition);
    // The layers move inside the tile; the tile node itself stays at the origin.
    EXPECT_EQ(tile->getPosition(), engine::Vec2(0, 0));
}

TEST_F(GameTileTest, PulseReturnsToItsBaseScale) {
    GameTile* tile = makeTile();
    engine::Director::get().replaceScene(std::move(owner));
    tick();
    tile->setAllTilesScale(0.5f);
    tile->startPulse();
    advance(0.3);
    // The pulse is relative to the base scale: 0.5 grown by a tenth is 0.55.
    EXPECT_NEAR(tile->numberSkeleton->getScaleX(), 0.55f, 1e-3f);
    tile->stopPulse();
    EXPECT_FLOAT_EQ(tile->numberSkeleton->getScaleX(), 0.5f);
    // Waiting once more shows that no leftover action changes the scale after the stop.
    advance(0.3);
    EXPECT_FLOAT_EQ(tile->numberSkeleton->getScaleX(), 0.5f);
}

TEST_F(GameTileTest, CompleteLookReplacesTheTile) {
    GameTile* tile = makeTile("purple");
    // Number 0 hides the number layer, so setComplete() must show it again and hide the blank one.
    tile->setTileNumber(0, false);
    tile->setComplete("Perfection");
    EXPECT_EQ(numberSkin(tile), "purpleCompletePerfection");
    EXPECT_TRUE(tile->numberSkeleton->isVisible());
    EXPECT_FALSE(tile->blankSkeleton->isVisible());
    GameTile* plain = makeTile("");
    plain->setComplete("");
    EXPECT_EQ(numberSkin(plain), "complete");
}

} // namespace
