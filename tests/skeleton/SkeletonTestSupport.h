#pragma once
// Shared set-up for the skeleton suites: the generated assets as the resource root, a clean
// engine and caches per test, captured log lines, and a small hand-made skeleton whose
// animations have round numbers so poses can be checked exactly.

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/graphics/TextureCache.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonWriter.h"

namespace skeleton_test {

using namespace engine;
using namespace engine::skeleton;

inline std::string assetRoot() {
    return NUMBREL_TEST_BINARY_DIR "/assets";
}

/// A folder of this process's own files, emptied once per run. ctest runs each test in its own
/// process, many at once, so the folder is per process.
inline std::string scratchDir() {
    static const std::string dir = [] {
        const std::string d = NUMBREL_TEST_BINARY_DIR "/skeleton-test-files/" + std::to_string(::getpid());
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

inline std::string writeScratch(const std::string& name, const std::string& bytes) {
    const std::string path = scratchDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

inline Keyframe key(float t, float a, float b = 0, Curve curve = Curve::Linear) {
    Keyframe k;
    k.time = t;
    k.curve = curve;
    k.values[0] = a;
    k.values[1] = b;
    return k;
}

inline Keyframe colourKey(float t, float r, float g, float b, float a) {
    Keyframe k;
    k.time = t;
    k.values[0] = r;
    k.values[1] = g;
    k.values[2] = b;
    k.values[3] = a;
    return k;
}

inline Keyframe attachmentKey(float t, const std::string& name) {
    Keyframe k;
    k.time = t;
    k.curve = Curve::Stepped;
    k.attachment = name;
    return k;
}

// Bones: root, mover (set-up x 10), other. Slots: box (on mover), badge (on other), extra
// (no set-up attachment). Regions come from the generated atlas.
inline SkeletonData fixtureData() {
    SkeletonData d;
    d.name = "fixture.skel";
    d.bones = {{"root", -1, 0, 0, 0, 1, 1}, {"mover", 0, 10, 0, 0, 1, 1}, {"other", 0, 0, 0, 0, 1, 1}};
    d.slots = {
        {"box", 1, {1, 1, 1, 1}, "box"}, {"badge", 2, {1, 1, 1, 1}, "badge"}, {"extra", 2, {1, 1, 1, 1}, ""}};
    auto att = [](int slot, const std::string& name, const std::string& region, float x, float w) {
        AttachmentData a;
        a.slot = slot;
        a.name = name;
        a.region = region;
        a.x = x;
        a.width = w;
        a.height = w;
        return a;
    };
    d.skins = {
        {"small",
         {att(0, "box", "tile.base", 0, 20), att(0, "alt", "tile.ring", 0, 20),
          att(1, "badge", "tile.gloss", 30, 10)}},
        {"big", {att(0, "box", "tile.base", 0, 40), att(1, "badge", "tile.gloss", 30, 10)}},
        {"default", {att(2, "extra", "tile.ring", 0, 4)}},
    };
    using T = TimelineType;
    d.animations = {
        {"move", 1.0f, {{T::BoneTranslate, 1, {key(0, 0, 0), key(1, 100, 0)}}}},
        {"moveY", 1.0f, {{T::BoneTranslate, 1, {key(0, 0, 0), key(1, 0, 100)}}}},
        {"spin", 0.5f, {{T::BoneRotate, 1, {key(0, 0), key(0.5f, 90)}}}},
        {"grow", 1.0f, {{T::BoneScale, 1, {key(0, 1, 1), key(1, 3, 2)}}}},
        {"fade", 0.5f, {{T::SlotAlpha, 0, {key(0, 1), key(0.5f, 0)}}}},
        {"tint", 1.0f, {{T::SlotColor, 0, {colourKey(0, 1, 1, 1, 1), colourKey(1, 0, 0, 0, 1)}}}},
        {"swap", 1.0f, {{T::SlotAttachment, 0, {attachmentKey(0.5f, "alt")}}}},
        {"step", 1.0f, {{T::BoneTranslate, 1, {key(0, 0, 0, Curve::Stepped), key(0.5f, 50, 0)}}}},
        {"hold", 2.0f, {{T::BoneTranslate, 1, {key(0, 0, 0), key(1, 20, 0)}}}},
        {"empty", 0.0f, {}},
    };
    return d;
}

inline std::string fixturePath() {
    static const std::string path = writeScratch("fixture.skel", encodeSkeleton(fixtureData()));
    return path;
}

class SkeletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::reset();
        FileUtils::get().setResourceRoot(assetRoot());
        FileUtils::get().setSearchPaths({"common", "json"});
        SkeletonAnimation::purgeCache();
        TextureCache::get().removeAllTextures();
        resetMissingAssets();
        previousSink_ = setLogSink([this](LogLevel, const std::string& line) { lines_.push_back(line); });
    }
    void TearDown() override {
        setLogSink(previousSink_);
        Director::reset();
    }

    std::unique_ptr<SkeletonAnimation> fixture(float scale = 1.0f) {
        return SkeletonAnimation::createWithBinaryFile(fixturePath(), "spine.atlas", scale);
    }
    static float boneX(const SkeletonAnimation& s, const std::string& bone = "mover") {
        SkeletonAnimation::BonePose pose;
        EXPECT_TRUE(s.getBonePose(bone, pose));
        return pose.x;
    }
    /// Updates in equal steps (binary fractions keep the sums exact).
    static void run(SkeletonAnimation& s, float seconds, float step = 0.25f) {
        for (float t = 0; t < seconds; t += step)
            s.update(step);
    }
    bool loggedContaining(const std::string& text) const {
        for (const auto& line : lines_) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    /// Everything logged so far, for failure messages.
    std::string logText() const {
        std::string all;
        for (const auto& line : lines_)
            all += line + "\n";
        return all;
    }

    std::vector<std::string> lines_;
    LogSink previousSink_;
};

} // namespace skeleton_test
