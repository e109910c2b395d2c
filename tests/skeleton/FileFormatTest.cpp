// Malformed, truncated and corrupted skeleton and atlas files are refused cleanly: a log line
// naming the file and the place, no read out of bounds (run under ASan), no crash at run time.
#include "SkeletonTestSupport.h"

#include <functional>
#include <random>

#include "engine/core/DrawList.h"
#include "engine/skeleton/AtlasReader.h"
#include "engine/skeleton/SkeletonReader.h"
#include "support/CaseText.h"

namespace skeleton_test {
namespace {

using FileFormat = SkeletonTest;

// Used to load the shipped assets as raw bytes. A missing file is recorded as a failure with
// EXPECT, since ASSERT only compiles in functions returning void, and the caller then gets an
// empty string instead of an empty optional being dereferenced.
std::string readAsset(const std::string& name) {
    std::optional<std::string> bytes = FileUtils::get().getContents(name);
    EXPECT_TRUE(bytes.has_value()) << name;
    return bytes.value_or(std::string());
}

// Spot-checks one or two fields from each part of the structure after a round trip. The list sizes
// are checked with ASSERT before indexing, so a short list stops the test rather than reading past
// its end.
TEST_F(FileFormat, WhatTheWriterWritesTheReaderReadsBack) {
    const SkeletonData original = fixtureData();
    SkeletonData decoded;
    ASSERT_TRUE(decodeSkeleton(encodeSkeleton(original), "fixture", decoded));
    EXPECT_EQ(decoded.name, original.name);
    ASSERT_EQ(decoded.bones.size(), original.bones.size());
    EXPECT_EQ(decoded.bones[1].x, 10);
    ASSERT_EQ(decoded.skins.size(), 3u);
    EXPECT_EQ(decoded.skins[0].attachments[2].region, "tile.gloss");
    EXPECT_EQ(decoded.skins[0].attachments[2].x, 30);
    ASSERT_EQ(decoded.animations.size(), original.animations.size());
    // These indices rely on the order of the animations in fixtureData(). The corruption table
    // below indexes the same lists, so a new bone, slot, skin or animation belongs at the end of
    // the fixture, not in the middle.
    EXPECT_EQ(decoded.animations[7].timelines[0].keys[0].curve, Curve::Stepped);
    EXPECT_EQ(decoded.animations[6].timelines[0].keys[0].attachment, "alt");
    EXPECT_EQ(decoded.animations[5].timelines[0].keys[1].values[0], 0);
}

// A fault made in the decoded structure and then encoded. The bytes stay well formed and only
// their meaning is wrong, which exercises the reader's checks on values and references. Faults in
// the raw bytes are in ByteCorruption.
struct DataCorruption {
    // Becomes the suffix of the generated test name, so it must be unique in its table and hold
    // only letters, digits and underscores.
    const char* name;
    std::function<void(SkeletonData&)> corrupt;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be printed as a dump of the object's bytes.
void PrintTo(const DataCorruption& c, std::ostream* out) {
    *out << c.name;
}

// Deriving from SkeletonTest as well gives the parameterized cases the captured log and the
// fixture helpers.
class CorruptSkeleton : public SkeletonTest, public ::testing::WithParamInterface<DataCorruption> {};

// Relies on encodeSkeleton() writing the bad value as it stands, because the refusal has to come
// from decodeSkeleton().
TEST_P(CorruptSkeleton, IsRefusedWithAReason) {
    SkeletonData data = fixtureData();
    GetParam().corrupt(data);
    SkeletonData out;
    EXPECT_FALSE(decodeSkeleton(encodeSkeleton(data), "broken.skel", out));
    // Only the prefix naming the file is compared here. The exact reason and byte offset are
    // compared in CorruptBytes.
    EXPECT_TRUE(loggedContaining("skeleton broken.skel: ")) << logText();
    // A refused file must leave nothing half-filled behind, even when the fault sits in the last
    // animation and the bones before it were read without trouble.
    EXPECT_TRUE(out.bones.empty());
}

// NaN compares false with everything, so a check written as "below the minimum or above the
// maximum" lets it through. That is why it has its own row beside infinity.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Each row breaks one rule of the otherwise valid fixture. "NoBones" also clears the slots, skins
// and animations, so that no dangling reference is left to be refused in place of the missing
// bones. "NulInName" passes the length 4 explicitly: without it the string would stop at the zero
// byte and become "bi", an ordinary name.
INSTANTIATE_TEST_SUITE_P(
    Table, CorruptSkeleton,
    ::testing::Values(
        DataCorruption{
            "NoBones",
            [](SkeletonData& d) { d.bones.clear(), d.slots.clear(), d.skins.clear(), d.animations.clear(); }},
        DataCorruption{"ParentAfterChild", [](SkeletonData& d) { d.bones[1].parent = 2; }},
        DataCorruption{"ParentIsItself", [](SkeletonData& d) { d.bones[1].parent = 1; }},
        DataCorruption{"ParentBelowMinusOne", [](SkeletonData& d) { d.bones[1].parent = -2; }},
        DataCorruption{"DuplicateBone", [](SkeletonData& d) { d.bones[2].name = "mover"; }},
        DataCorruption{"NaNTranslation", [](SkeletonData& d) { d.bones[1].x = kNaN; }},
        DataCorruption{"InfiniteScale", [](SkeletonData& d) { d.bones[0].scaleY = kInf; }},
        DataCorruption{"SlotOnMissingBone", [](SkeletonData& d) { d.slots[0].bone = 3; }},
        DataCorruption{"DuplicateSlot", [](SkeletonData& d) { d.slots[1].name = "box"; }},
        DataCorruption{"AttachmentOnMissingSlot",
                       [](SkeletonData& d) { d.skins[0].attachments[0].slot = 3; }},
        DataCorruption{"NegativeWidth", [](SkeletonData& d) { d.skins[1].attachments[0].width = -1; }},
        DataCorruption{"DuplicateSkin", [](SkeletonData& d) { d.skins[1].name = "small"; }},
        DataCorruption{"NulInName", [](SkeletonData& d) { d.skins[1].name = std::string("bi\0g", 4); }},
        DataCorruption{"DuplicateAnimation", [](SkeletonData& d) { d.animations[1].name = "move"; }},
        DataCorruption{"NegativeDuration", [](SkeletonData& d) { d.animations[0].duration = -1; }},
        DataCorruption{"EndlessDuration", [](SkeletonData& d) { d.animations[0].duration = 1e9f; }},
        DataCorruption{"KeysOutOfOrder",
                       [](SkeletonData& d) { d.animations[0].timelines[0].keys[1].time = -0.5f; }},
        DataCorruption{"KeyAfterTheEnd",
                       [](SkeletonData& d) { d.animations[2].timelines[0].keys[1].time = 0.75f; }},
        DataCorruption{"NoKeys", [](SkeletonData& d) { d.animations[0].timelines[0].keys.clear(); }},
        DataCorruption{"BoneTimelineOnMissingBone",
                       [](SkeletonData& d) { d.animations[0].timelines[0].target = 3; }},
        DataCorruption{"SlotTimelineOnMissingSlot",
                       [](SkeletonData& d) { d.animations[4].timelines[0].target = 3; }},
        DataCorruption{
            "UnknownTimelineType",
            [](SkeletonData& d) { d.animations[0].timelines[0].type = static_cast<TimelineType>(9); }},
        DataCorruption{
            "UnknownCurve",
            [](SkeletonData& d) { d.animations[0].timelines[0].keys[0].curve = static_cast<Curve>(5); }}),
    [](const ::testing::TestParamInfo<DataCorruption>& info) { return std::string(info.param.name); });

// A fault made directly in the encoded bytes, for what the structure cannot express: header
// fields, counts that disagree with the data, and cuts.
struct ByteCorruption {
    const char* name;
    std::function<void(std::string&)> corrupt;
    const char* reason;
    // Where the refused field begins, not where reading stopped: 4 for the version, 6 for the
    // flags.
    size_t offset;
};

void PrintTo(const ByteCorruption& c, std::ostream* out) {
    *out << "{" << c.name << ": " << casetext::quoted(c.reason, 40) << " at byte " << c.offset << "}";
}

// The fixture's bone count sits after the 8-byte header and its name ("fixture.skel", 12 bytes).
constexpr size_t kBoneCountOffset = 8 + 1 + 12;

// Separate from CorruptSkeleton because each row here also fixes the reason and the offset that
// must be logged.
class CorruptBytes : public SkeletonTest, public ::testing::WithParamInterface<ByteCorruption> {};

TEST_P(CorruptBytes, AreRefusedAtTheRightPlace) {
    std::string bytes = encodeSkeleton(fixtureData());
    GetParam().corrupt(bytes);
    SkeletonData out;
    EXPECT_FALSE(decodeSkeleton(bytes, "broken.skel", out));
    // The full text for "NewerVersion", for example, is "skeleton broken.skel: unsupported version
    // at byte 4".
    const std::string expected = "skeleton broken.skel: " + std::string(GetParam().reason) + " at byte " +
                                 std::to_string(GetParam().offset);
    EXPECT_TRUE(loggedContaining(expected)) << logText();
}

// The offsets follow the layout at the start of the file: magic at 0, version at 4, flags at 6,
// name length at 8, name from 9 to 20, bone count at 21. "CutInsideTheName" keeps 12 bytes, so the
// length still says 12 characters but only 3 remain, and the error points at byte 9, where the
// name's text starts.
INSTANTIATE_TEST_SUITE_P(
    Table, CorruptBytes,
    ::testing::Values(
        ByteCorruption{"Empty", [](std::string& b) { b.clear(); }, "not a skeleton file (bad magic)", 0},
        ByteCorruption{"BadMagic", [](std::string& b) { b[0] = 'X'; }, "not a skeleton file (bad magic)", 0},
        ByteCorruption{"NewerVersion", [](std::string& b) { b[4] = 2; }, "unsupported version", 4},
        ByteCorruption{"UnknownFlags", [](std::string& b) { b[6] = 1; }, "unknown flags", 6},
        // A count the rest of the file cannot hold is refused before anything is reserved.
        ByteCorruption{"BoneCountBeyondTheLimit",
                       [](std::string& b) { b[kBoneCountOffset] = '\xff', b[kBoneCountOffset + 1] = '\xff'; },
                       "bad bone count", kBoneCountOffset},
        ByteCorruption{"BoneCountBeyondTheBytes",
                       [](std::string& b) {
                           // Keeps 21 bytes up to the count, 2 for the count and 30 after it, 53
                           // in all.
                           b.resize(kBoneCountOffset + 2 + 30);
                           // Claims 100 bones where 30 bytes are left, fewer than one byte for
                           // each bone.
                           b[kBoneCountOffset] = 100, b[kBoneCountOffset + 1] = 0;
                       },
                       "bad bone count", kBoneCountOffset},
        ByteCorruption{"CutInsideTheName", [](std::string& b) { b.resize(12); }, "truncated", 9}),
    [](const ::testing::TestParamInfo<ByteCorruption>& info) { return std::string(info.param.name); });

// The trailing-byte case reports the end of the data, which depends on the file's length.
TEST_F(FileFormat, TrailingBytesAreReportedAtTheEndOfTheData) {
    std::string bytes = encodeSkeleton(fixtureData());
    // Taken before the junk is added. Offsets count from 0, so the old length is the offset of the
    // first extra byte.
    const size_t length = bytes.size();
    bytes += "junk";
    SkeletonData out;
    EXPECT_FALSE(decodeSkeleton(bytes, "broken.skel", out));
    EXPECT_TRUE(loggedContaining("trailing bytes at byte " + std::to_string(length)));
}

TEST_F(FileFormat, EveryTruncationIsRefused) {
    for (const std::string& bytes :
         {encodeSkeleton(fixtureData()), readAsset("tile.skel"), readAsset("swipe.skel")}) {
        // Every cut of the small files; every 7th of the big one.
        const size_t stride = bytes.size() > 4000 ? 7 : 1;
        // Starts at the empty file and stops short of the full length, because the whole file is
        // valid and is checked after the loop.
        for (size_t n = 0; n < bytes.size(); n += stride) {
            SkeletonData out;
            // A copy of exactly n bytes, so ASan sees any read past the cut.
            const std::string cut = bytes.substr(0, n);
            ASSERT_FALSE(decodeSkeleton(cut, "cut.skel", out)) << n;
        }
        // Shows that the refusals above came from the cuts and not from a file that never decoded.
        SkeletonData whole;
        EXPECT_TRUE(decodeSkeleton(bytes, "whole.skel", whole));
    }
}

// Changes a few random bytes of a real file and plays whatever the reader still accepts. Apart
// from validity nothing is asserted about the result: the failure looked for is a crash or an ASan
// report.
TEST_F(FileFormat, RandomCorruptionNeverBreaksTheRuntime) {
    const std::string original = readAsset("tile.skel");
    // The fixed seed makes a failing round repeatable with the same standard library. The
    // distributions may give other numbers on another one.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<size_t> position(0, original.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    int accepted = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string bytes = original;
        // Cycles through 1, 2, 3 and 4 writes: round 0 makes one, round 3 four, round 4 one again.
        // This is an upper bound on the changed bytes, since two writes can hit the same position
        // or store the value already there.
        const int flips = 1 + round % 4;
        for (int i = 0; i < flips; ++i)
            bytes[position(rng)] = static_cast<char>(byte(rng));
        SkeletonData out;
        // The decode stands first in the condition so that it runs in all 1500 rounds. Once 60
        // mutants have been accepted, only the slower playing and drawing below is skipped.
        if (!decodeSkeleton(bytes, "mutant.skel", out) || accepted >= 60) continue;
        // A file that still passes the checks must be safe to use in every way.
        ++accepted;
        const std::string path = writeScratch("mutant.skel", bytes);
        // Every mutant is written under the same name, and parsed files are kept between uses.
        // Without the purge a later round could play the skeleton of an earlier one.
        SkeletonAnimation::purgeCache();
        auto s = SkeletonAnimation::createWithBinaryFile(path, "spine.atlas");
        ASSERT_TRUE(s->isValid());
        DrawList list;
        for (const std::string& skin : s->getSkinNames()) {
            s->setSkin(skin);
            s->setToSetupPose();
            for (const std::string& animation : s->getAnimationNames()) {
                // Looping keeps the entry on its track when the step below is longer than the
                // animation, so the wrap is exercised too.
                s->setAnimation(0, animation, true);
                s->update(0.37f);
            }
            s->visit(list, AffineTransform::identity(), 255, Color3B::white());
        }
        (void)s->getBoundingBox();
    }
    EXPECT_GT(accepted, 0); // some mutations hit only values, so the runtime path ran
}

TEST_F(FileFormat, AMalformedFileGivesAnEmptySkeletonThatIgnoresEverything) {
    // Of these 40 bytes 23 are used up to the end of the bone count. The 17 left cannot hold the
    // fixture's bones, so the count itself is refused, at byte 21, before any bone is read.
    const std::string path = writeScratch("truncated.skel", encodeSkeleton(fixtureData()).substr(0, 40));
    auto s = SkeletonAnimation::createWithBinaryFile(path, "spine.atlas");
    EXPECT_FALSE(s->isValid());
    EXPECT_EQ(missingAssetCount(), 1);
    EXPECT_TRUE(loggedContaining("skeleton " + path + ": bad bone count at byte 21")) << logText();
    EXPECT_FALSE(s->setSkin("small"));
    EXPECT_EQ(s->setAnimation(0, "move", false), nullptr);
    EXPECT_EQ(s->addAnimation(0, "move", false, 1), nullptr);
    s->setToSetupPose();
    s->clearTracks();
    s->update(1);
    s->setPosition(5, 6);
    // With nothing to measure, the box shrinks to an empty one at the node's own position.
    EXPECT_EQ(s->getBoundingBox(), Rect(5, 6, 0, 0));
    EXPECT_EQ(s->getSkinName(), "");
    DrawList list;
    s->visit(list, AffineTransform::identity(), 255, Color3B::white());
    EXPECT_TRUE(list.quads().empty());

    // Parsed once: a second use counts again but does not log the parse error again.
    const size_t errorLines = lines_.size();
    auto again = SkeletonAnimation::createWithBinaryFile(path, "spine.atlas");
    EXPECT_FALSE(again->isValid());
    EXPECT_EQ(missingAssetCount(), 2);
    EXPECT_EQ(lines_.size(), errorLines);
}

// The loop variable doubles as the expected total, which needs the counter to be at zero when the
// test starts.
TEST_F(FileFormat, AMissingFileIsCountedEveryTime) {
    for (int i = 1; i <= 2; ++i) {
        auto s = SkeletonAnimation::createWithBinaryFile("nowhere.skel", "spine.atlas");
        EXPECT_FALSE(s->isValid());
        EXPECT_EQ(missingAssetCount(), i);
    }
    EXPECT_TRUE(loggedContaining("missing skeleton: nowhere.skel"));
}

struct AtlasCase {
    const char* name;
    // A C string, so it ends at its first zero byte. The case with a NUL inside the text therefore
    // has a test of its own below.
    const char* text;
    const char* reason; // null: accepted
};

void PrintTo(const AtlasCase& c, std::ostream* out) {
    *out << "{" << c.name << ": ";
    // Accepted rows have a null reason, so there is nothing to quote for them.
    if (c.reason)
        *out << "refused with " << casetext::quoted(c.reason, 40);
    else
        *out << "accepted";
    *out << "}";
}

class AtlasText : public SkeletonTest, public ::testing::WithParamInterface<AtlasCase> {};

// Rows without a reason must all describe the same atlas, page.png with regions a and b, because
// the accepting branch compares fixed values.
TEST_P(AtlasText, IsReadStrictly) {
    const AtlasCase& c = GetParam();
    AtlasData atlas;
    const bool ok = decodeAtlas(c.text, "test.atlas", atlas);
    if (!c.reason) {
        ASSERT_TRUE(ok) << logText();
        EXPECT_EQ(atlas.texture, "page.png");
        ASSERT_EQ(atlas.regions.size(), 2u);
        EXPECT_EQ(atlas.regions[1].name, "b");
        // Region fields run name, x, y, width, height, so "region b 10 2 54 6" gives x 10 and
        // height 6. Its right edge is 10 + 54 = 64, the texture's full width, which is still
        // inside.
        EXPECT_EQ(atlas.regions[1].x, 10);
        EXPECT_EQ(atlas.regions[1].height, 6);
    } else {
        EXPECT_FALSE(ok);
        // Holds even where a good region came before the fault, as in "DuplicateRegion": reading
        // is all or nothing.
        EXPECT_TRUE(atlas.regions.empty());
        EXPECT_TRUE(loggedContaining(std::string("atlas test.atlas: ") + c.reason)) << logText();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AtlasText,
    ::testing::Values(
        AtlasCase{"Plain", "numbrel-atlas 1\ntexture page.png 64 32\nregion a 0 0 8 8\nregion b 10 2 54 6\n",
                  nullptr},
        AtlasCase{"CommentsBlankLinesTabsAndCrLf",
                  "# made by hand\r\nnumbrel-atlas 1\r\n\r\ntexture\tpage.png 64 32\r\n  region a 0 0 8 "
                  "8\r\nregion b 10 2 54 6",
                  nullptr},
        AtlasCase{"Empty", "", "missing header"},
        AtlasCase{"OtherVersion", "numbrel-atlas 2\ntexture page.png 64 32\n", "missing header"},
        AtlasCase{"NoTexture", "numbrel-atlas 1\n", "missing texture line"},
        AtlasCase{"RegionFirst", "numbrel-atlas 1\nregion a 0 0 8 8\ntexture page.png 64 32\n",
                  "region before the texture line"},
        AtlasCase{"TwoTextures", "numbrel-atlas 1\ntexture page.png 64 32\ntexture other.png 64 32\n",
                  "second texture line"},
        AtlasCase{"ShortTexture", "numbrel-atlas 1\ntexture page.png 64\n", "texture line needs"},
        AtlasCase{"ZeroWidth", "numbrel-atlas 1\ntexture page.png 0 32\n", "bad texture width"},
        AtlasCase{"HugeHeight", "numbrel-atlas 1\ntexture page.png 64 99999\n", "bad texture height"},
        AtlasCase{"NegativeNumber", "numbrel-atlas 1\ntexture page.png 64 32\nregion a -1 0 8 8\n",
                  "bad number"},
        AtlasCase{"OverflowingNumber", "numbrel-atlas 1\ntexture page.png 64 32\nregion a 4294967297 0 8 8\n",
                  "bad number"},
        AtlasCase{"NotANumber", "numbrel-atlas 1\ntexture page.png 64 32\nregion a 1x 0 8 8\n", "bad number"},
        AtlasCase{"OutsideTheTexture", "numbrel-atlas 1\ntexture page.png 64 32\nregion a 60 0 8 8\n",
                  "region outside the texture"},
        AtlasCase{"EmptyRegion", "numbrel-atlas 1\ntexture page.png 64 32\nregion a 0 0 0 8\n",
                  "empty region"},
        AtlasCase{"DuplicateRegion",
                  "numbrel-atlas 1\ntexture page.png 64 32\nregion a 0 0 8 8\nregion a 8 0 8 8\n",
                  "duplicate region name"},
        AtlasCase{"ExtraField", "numbrel-atlas 1\ntexture page.png 64 32\nregion a 0 0 8 8 9\n",
                  "region line needs"},
        AtlasCase{"UnknownKeyword", "numbrel-atlas 1\ntexture page.png 64 32\npage 1\n",
                  "unknown keyword at line 3 (byte 39)"},
        AtlasCase{"ControlCharacterInName", "numbrel-atlas 1\ntexture page.png 64 32\nregion a\x01 0 0 8 8\n",
                  "bad region name"}),
    [](const ::testing::TestParamInfo<AtlasCase>& info) { return std::string(info.param.name); });

TEST_F(FileFormat, AtlasesRefuseNulBytesAndEndlessLines) {
    AtlasData atlas;
    // The explicit length carries the string past the zero byte at index 47. The 50 bytes end
    // after the first number, so the region line is also incomplete, but the NUL must be the
    // reason logged.
    const std::string withNul =
        std::string("numbrel-atlas 1\ntexture page.png 64 32\nregion a\0 0 0 8 8\n", 50);
    EXPECT_FALSE(decodeAtlas(withNul, "nul.atlas", atlas));
    EXPECT_TRUE(loggedContaining("atlas nul.atlas: NUL byte"));
    // The third line is 5002 characters long. It is a comment, which shows that the length limit
    // also covers lines whose content is ignored.
    const std::string longLine =
        "numbrel-atlas 1\ntexture page.png 64 32\n# " + std::string(5000, 'x') + "\n";
    EXPECT_FALSE(decodeAtlas(longLine, "long.atlas", atlas));
    EXPECT_TRUE(loggedContaining("atlas long.atlas: line too long at line 3"));
    // Every cut of the real atlas either parses (a cut at a line end) or is refused; none reads past it.
    const std::string real = readAsset("spine.atlas");
    for (size_t n = 0; n < real.size(); n += 3) {
        const std::string cut = real.substr(0, n);
        // The result is dropped because either outcome is allowed, as long as ASan sees no read
        // beyond the copy.
        decodeAtlas(cut, "cut.atlas", atlas);
    }
}

// The size comes from the widths and heights stored with the skeleton's attachments, so layout
// survives an atlas that cannot be read.
TEST_F(FileFormat, ABrokenAtlasLeavesASkeletonThatKeepsItsSizeButDrawsNothing) {
    const std::string atlasPath = writeScratch("broken.atlas", "numbrel-atlas 1\nregion a 0 0 1 1\n");
    auto s = SkeletonAnimation::createWithBinaryFile(fixturePath(), atlasPath);
    ASSERT_TRUE(s->isValid());
    EXPECT_GE(missingAssetCount(), 1);
    EXPECT_TRUE(loggedContaining("atlas " + atlasPath + ": region before the texture line"));
    // Box: 20 wide round the mover's x 10; badge: 10 wide at x 30. Spans 0..35.
    EXPECT_EQ(s->getContentSize().width, 35);
    // Posing has to keep working as well: the animation is set and stepped before the draw that
    // must come out empty.
    s->setAnimation(0, "move", false);
    s->update(0.5f);
    DrawList list;
    s->visit(list, AffineTransform::identity(), 255, Color3B::white());
    EXPECT_TRUE(list.quads().empty());
}

TEST_F(FileFormat, AMissingTextureOrRegionIsCountedAndSkipped) {
    const std::string noTexture = writeScratch(
        "notexture.atlas", "numbrel-atlas 1\ntexture missing.png 64 64\nregion tile.base 0 0 8 8\n");
    auto s = SkeletonAnimation::createWithBinaryFile(fixturePath(), noTexture);
    EXPECT_TRUE(loggedContaining("missing texture: missing.png"));
    DrawList list;
    s->visit(list, AffineTransform::identity(), 255, Color3B::white());
    EXPECT_TRUE(list.quads().empty());

    // Only "tile.base" exists: the box draws, the badge (tile.gloss) is reported and skipped.
    resetMissingAssets();
    // This atlas names a texture that exists, so the missing region is the only thing left to
    // report.
    const std::string oneRegion = writeScratch(
        "oneregion.atlas", "numbrel-atlas 1\ntexture spine.pvr.ccz 2048 1024\nregion tile.base 0 0 8 8\n");
    auto t = SkeletonAnimation::createWithBinaryFile(fixturePath(), oneRegion);
    EXPECT_TRUE(loggedContaining("missing atlas region: " + oneRegion + ":tile.gloss"));
    EXPECT_GE(missingAssetCount(), 1);
    // The list is reused from the first half, where it was checked to be empty, so the single quad
    // counted below is the box.
    t->visit(list, AffineTransform::identity(), 255, Color3B::white());
    EXPECT_EQ(list.quads().size(), 1u);
}

} // namespace
} // namespace skeleton_test
