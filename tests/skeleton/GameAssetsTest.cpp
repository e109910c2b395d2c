// Every skeleton file, skin and animation the game names exists in the generated assets, draws
// something, and has the size and length the scenes rely on.
#include "SkeletonTestSupport.h"

#include "engine/core/DrawList.h"

namespace skeleton_test {
namespace {

// One row of the table that the first test walks. An empty skins list means the file is drawn once
// in the skin it loads with, instead of once per listed skin.
struct SkeletonUse {
    const char* file;
    std::vector<std::string> skins;
    std::vector<std::string> animations;
};

// The empty prefix is a real entry: it yields bare tile names such as "5" and "star", and in
// blankSkins() a skin whose whole name is "".
const char* const kPrefixes[] = {"", "blue", "pink", "orange", "purple"};

// The tile skins as the tile composes them: prefix + number, prefix + state word (capitalised
// after a prefix), "complete" + the "Perfection" suffix, and the compactor's stuck tile.
std::vector<std::string> tileSkins() {
    // The list comes to 121 names: five prefixes times 18 numbers and 6 state words, plus the
    // compactor's one.
    std::vector<std::string> skins;
    for (const std::string prefix : kPrefixes) {
        for (int n = -9; n <= 9; ++n) {
            // Zero is skipped, so each prefix runs from -9 to -1 and 1 to 9, giving names such as
            // "blue-9" and "blue5".
            if (n != 0) skins.push_back(prefix + std::to_string(n));
        }
        for (std::string word : {"star", "mimic", "lock", "unlock", "complete", "completePerfection"}) {
            // Shifts an ASCII lower-case letter to its capital, so "blue" and "star" give
            // "blueStar". It holds only while each word starts with a lower-case letter. The loop
            // takes word by value because it is edited here.
            if (!prefix.empty()) word[0] = static_cast<char>(word[0] - 'a' + 'A');
            skins.push_back(prefix + word);
        }
    }
    skins.push_back("lockCompactor");
    return skins;
}

std::vector<std::string> blankSkins() {
    std::vector<std::string> skins(std::begin(kPrefixes), std::end(kPrefixes));
    skins.push_back("grey");
    return skins;
}

const std::vector<std::string> kTileAnimations = {
    "place", "lock", "mimic", "clear", "complete", "completePerfection", "detonate"};
const std::vector<std::string> kBlankAnimations = {"hide", "unhide", "on", "off"};

const std::vector<SkeletonUse>& gameUses() {
    // Built on the first call, which comes from a running test, so the animation lists at
    // namespace scope are already initialised when they are copied in.
    static const std::vector<SkeletonUse> uses = {
        {"blank.skel", blankSkins(), kBlankAnimations},
        {"blankDetonator.skel", blankSkins(), kBlankAnimations},
        {"tile.skel", tileSkins(), kTileAnimations},
        {"tileDetonator.skel", tileSkins(), kTileAnimations},
        {"outline.skel", {"red", "star", "mimic", "lock", "green"}, {"idle"}},
        {"detonatorTimer.skel", {}, {"timer"}},
        {"selectorTimer.skel", {}, {"timer"}},
        {"panicTimer.skel", {}, {"idle"}},
        {"pauseButtons.skel",
         {"quit", "restart", "next", "musicOn", "musicOff", "sfxOn", "sfxOff", "vibrateOn", "vibrateOff"},
         {"press"}},
        {"settings.skel", {"settings"}, {"settings", "press"}},
        {"titleLogo.skel",
         {"english", "spanish", "russian", "italian", "german", "french", "portuguese", "japanese", "korean",
          "chinese", "chinese-traditional"},
         {"idle"}},
        {"hourglass.skel", {}, {"hourglass"}},
        {"swipe.skel", {}, {"swipeUp", "swipeRight", "swipeDown", "swipeLeft", "tap"}},
    };
    return uses;
}

// Draws the skeleton once at full opacity, untinted and untransformed, and returns the number of
// quads. A quad without a texture fails the calling test but is still counted.
size_t quadsDrawn(SkeletonAnimation& s) {
    DrawList list;
    s.visit(list, AffineTransform::identity(), 255, Color3B::white());
    for (const Quad& q : list.quads())
        EXPECT_NE(q.texture, nullptr);
    return list.quads().size();
}

using GameAssets = SkeletonTest;

TEST_F(GameAssets, EverySkinAndAnimationTheGameNamesResolvesAndDraws) {
    for (const SkeletonUse& use : gameUses()) {
        SCOPED_TRACE(use.file);
        auto s = SkeletonAnimation::createWithBinaryFile(use.file, "spine.atlas", 1.0f);
        // A failed ASSERT leaves the whole test, so the files after this one in the table go
        // unchecked until it is mended.
        ASSERT_TRUE(s->isValid());
        s->update(0);
        if (use.skins.empty()) {
            EXPECT_GT(quadsDrawn(*s), 0u);
        }
        for (const std::string& skin : use.skins) {
            SCOPED_TRACE("skin " + skin);
            ASSERT_TRUE(s->setSkin(skin));
            // One skeleton wears all the skins in turn, and a skin change keeps the attachment
            // names its slots hold. Going back to the set-up pose judges each skin by its set-up
            // attachments.
            s->setSlotsToSetupPose();
            s->update(0);
            EXPECT_EQ(s->getSkinName(), skin);
            // The size is required even of the blank's "" skin, which is excused from drawing
            // below.
            EXPECT_GT(s->getContentSize().width, 0);
            // The centre tiles' blank is there only to give the tile its size.
            if (!(skin.empty() && std::string(use.file).rfind("blank", 0) == 0)) {
                EXPECT_GT(quadsDrawn(*s), 0u);
            }
        }
        // These play in whichever skin the loop above set last, each replacing the one before on
        // track 0.
        for (const std::string& animation : use.animations) {
            SCOPED_TRACE("animation " + animation);
            EXPECT_GT(s->getAnimationDuration(animation), 0);
            EXPECT_NE(s->setAnimation(0, animation, false), nullptr);
            s->update(0.1f);
        }
    }
    // SetUp resets the count, so this covers everything loaded and played by the loops above.
    EXPECT_EQ(missingAssetCount(), 0);
}

TEST_F(GameAssets, SetUpSkinsAreTheOnesTheTilesMeasureWith) {
    // A new skeleton wears the file's first skin; the tile measures its blank in "blue" and
    // sets "pink1" on the number before anything else.
    const std::pair<const char*, const char*> firsts[] = {
        {"blank.skel", "blue"},          {"blankDetonator.skel", "blue"}, {"tile.skel", "pink1"},
        {"tileDetonator.skel", "pink1"}, {"titleLogo.skel", "english"},   {"settings.skel", "settings"},
    };
    for (const auto& [file, skin] : firsts) {
        EXPECT_EQ(SkeletonAnimation::createWithBinaryFile(file, "spine.atlas")->getSkinName(), skin) << file;
    }
}

TEST_F(GameAssets, NumbersSitExactlyOnTheirBlanks) {
    const std::pair<const char*, const char*> pairs[] = {{"blank.skel", "tile.skel"},
                                                         {"blankDetonator.skel", "tileDetonator.skel"}};
    for (const auto& [blankFile, tileFile] : pairs) {
        // The blank keeps its first skin throughout, so every tile skin is compared with that
        // single box.
        auto blank = SkeletonAnimation::createWithBinaryFile(blankFile, "spine.atlas");
        auto tile = SkeletonAnimation::createWithBinaryFile(tileFile, "spine.atlas");
        for (const std::string& skin : tileSkins()) {
            // The perfection look adds a ring round the tile.
            if (skin.find("Perfection") != std::string::npos) continue;
            // No update is needed before measuring: bounds come from the set-up pose of the
            // current skin, not from the animated one.
            tile->setSkin(skin);
            EXPECT_EQ(tile->getBoundingBox(), blank->getBoundingBox()) << tileFile << " " << skin;
        }
        // Centred on the node, so the tile's position is its centre.
        const Rect box = blank->getBoundingBox();
        EXPECT_FLOAT_EQ(box.getMidX(), 0);
        EXPECT_FLOAT_EQ(box.getMidY(), 0);
    }
    // The outline rings the centre tile just outside it.
    auto outline = SkeletonAnimation::createWithBinaryFile("outline.skel", "spine.atlas");
    auto tile = SkeletonAnimation::createWithBinaryFile("tile.skel", "spine.atlas");
    // Both wear their first skins. With a tile 100 wide, the outline would have to be wider than
    // 100 and narrower than 120.
    const float ratio = outline->getBoundingBox().size.width / tile->getBoundingBox().size.width;
    EXPECT_GT(ratio, 1.0f);
    EXPECT_LT(ratio, 1.2f);
}

TEST_F(GameAssets, TheFuseTimersLastExactlyThreeSeconds) {
    for (const char* file : {"detonatorTimer.skel", "selectorTimer.skel"}) {
        SCOPED_TRACE(file);
        auto s = SkeletonAnimation::createWithBinaryFile(file, "spine.atlas");
        EXPECT_EQ(s->getAnimationDuration("timer"), 3.0f);
        // The scene stretches it to the 3.1 s fuse with the time scale.
        s->setTimeScale(3.0f / 3.1f);
        s->setAnimation(0, "timer", false);
        SkeletonAnimation::BonePose pose;
        // 300 steps make 3.0 s of scene time, which the time scale turns into about 2.90 s of the
        // 3 s animation, so it is still running.
        for (int i = 0; i < 300; ++i)
            s->update(0.01f);
        EXPECT_TRUE(s->isAnimationPlaying(0));
        ASSERT_TRUE(s->getBonePose("fuse", pose));
        EXPECT_GT(pose.scaleX, 0.0f);
        // At 3.2 s of scene time the animation has had about 3.10 s, past its end.
        for (int i = 0; i < 20; ++i)
            s->update(0.01f);
        EXPECT_FALSE(s->isAnimationPlaying(0));
        ASSERT_TRUE(s->getBonePose("fuse", pose));
        // The finished animation leaves the bone at its last key; the pose does not spring back to
        // set-up.
        EXPECT_EQ(pose.scaleX, 0.0f);
    }
}

TEST_F(GameAssets, TileAnimationsEndWhereTheGameExpects) {
    auto tile = SkeletonAnimation::createWithBinaryFile("tile.skel", "spine.atlas");
    SkeletonAnimation::BonePose pose;
    // Motions that leave the tile in play end on its set-up pose...
    for (const char* animation : {"place", "lock", "mimic"}) {
        // Running "clear" first leaves the tile at scale 0, so the values checked below must come
        // from the animation under test and not from an untouched set-up pose.
        tile->setAnimation(0, "clear", false);
        tile->update(5);
        tile->setAnimation(0, animation, false);
        tile->update(200);
        ASSERT_TRUE(tile->getBonePose("tile", pose));
        EXPECT_FLOAT_EQ(pose.scaleX, 1) << animation;
        EXPECT_FLOAT_EQ(pose.rotation, 0) << animation;
    }
    // ...the ones that take it away end with it gone.
    for (const char* animation : {"clear", "detonate"}) {
        // The reverse start: "place" leaves the tile at full scale, so a zero afterwards is the
        // work of the animation under test.
        tile->setAnimation(0, "place", false);
        tile->update(5);
        tile->setAnimation(0, animation, false);
        tile->update(5);
        ASSERT_TRUE(tile->getBonePose("tile", pose));
        EXPECT_FLOAT_EQ(pose.scaleX, 0) << animation;
    }
}

TEST_F(GameAssets, TheScoreTagHidesTheBlankAndBringsItBackASecondLater) {
    auto blank = SkeletonAnimation::createWithBinaryFile("blank.skel", "spine.atlas");
    blank->setAnimation(0, "hide", false);
    // The delay counts from the start of "hide", not from its end.
    blank->addAnimation(0, "unhide", false, 1.0f);
    // Four steps of 0.25 add up to 1.0 without rounding, landing right on the hand-over: "unhide"
    // is already current, yet the blank is still fully transparent.
    for (int i = 0; i < 4; ++i)
        blank->update(0.25f);
    EXPECT_EQ(blank->getSlotColor("blank").a, 0);
    EXPECT_EQ(blank->getCurrentAnimationName(0), "unhide");
    blank->update(1.0f);
    EXPECT_EQ(blank->getSlotColor("blank").a, 255);
    // With nothing queued after "unhide", the track empties once it finishes, while the slot keeps
    // its restored alpha.
    EXPECT_EQ(blank->getCurrent(0), nullptr);
}

TEST_F(GameAssets, TheReboundMarkShowsWithOffAndGoesWithOn) {
    auto blank = SkeletonAnimation::createWithBinaryFile("blank.skel", "spine.atlas");
    // Read before any animation runs, so the mark is hidden by the set-up pose itself.
    EXPECT_EQ(blank->getSlotColor("rebound").a, 0);
    blank->setAnimation(3, "off", false);
    blank->update(1);
    EXPECT_EQ(blank->getSlotColor("rebound").a, 255);
    // Uses the same track as "off", so it replaces that animation and does not play alongside it.
    blank->setAnimation(3, "on", false);
    blank->update(1);
    EXPECT_EQ(blank->getSlotColor("rebound").a, 0);
}

} // namespace
} // namespace skeleton_test
