#pragma once
// The content of one skeleton file: bones, slots, skins and key-framed animations, exactly as
// the binary format stores them (engine/skeleton/SkeletonFormat.md). Plain data with no engine
// dependencies, so the asset generator builds the same structures it writes.
//
// Units: lengths are skeleton units (points at creation scale 1), angles degrees
// counter-clockwise (y up), times seconds, colours 0..1 per channel.

#include <cstdint>
#include <string>
#include <vector>

namespace engine::skeleton {

/// File magic and the one version this runtime reads.
inline constexpr char kSkeletonMagic[4] = {'N', 'S', 'K', 'L'};
inline constexpr uint16_t kSkeletonVersion = 1;

// Limits that keep a bogus count from asking for a huge allocation. Generous for our assets.
inline constexpr size_t kMaxFileBytes = 16u << 20;
inline constexpr size_t kMaxBones = 256;
inline constexpr size_t kMaxSlots = 256;
inline constexpr size_t kMaxSkins = 2048;
inline constexpr size_t kMaxSkinEntries = 1024;
inline constexpr size_t kMaxAnimations = 512;
inline constexpr size_t kMaxTimelines = 1024;
inline constexpr size_t kMaxKeys = 4096;
inline constexpr float kMaxDuration = 3600.0f;

struct ColorF {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const ColorF&) const = default;
};

struct BoneData {
    std::string name;
    int parent = -1; // index of an earlier bone, or -1 for a root
    float x = 0, y = 0;
    float rotation = 0;
    float scaleX = 1, scaleY = 1;
};

struct SlotData {
    std::string name;
    int bone = 0;
    ColorF color;
    std::string attachment; // set-up attachment name; empty = none
};

/// One picture a skin puts in a slot under an attachment name.
struct AttachmentData {
    int slot = 0;
    std::string name;   // the name slots and attachment keys refer to
    std::string region; // atlas region drawn
    float x = 0, y = 0; // centre, in the slot's bone space
    float rotation = 0;
    float width = 0, height = 0;
    ColorF color;
};

struct SkinData {
    std::string name;
    std::vector<AttachmentData> attachments;
};

enum class TimelineType : uint8_t {
    BoneTranslate = 1, // values x, y added to the set-up translation
    BoneRotate = 2,    // value degrees added to the set-up rotation
    BoneScale = 3,     // values x, y multiplying the set-up scale
    SlotColor = 4,     // r, g, b, a replacing the slot colour
    SlotAlpha = 5,     // a replacing the slot alpha
    SlotAttachment = 6 // attachment name (empty = none), always stepped
};

enum class Curve : uint8_t { Linear = 0, Stepped = 1 };

struct Keyframe {
    float time = 0;
    Curve curve = Curve::Linear; // how the value moves from this key to the next
    float values[4] = {0, 0, 0, 0};
    std::string attachment;
};

struct TimelineData {
    TimelineType type = TimelineType::BoneTranslate;
    int target = 0;             // bone index for bone timelines, slot index for slot timelines
    std::vector<Keyframe> keys; // times ascending
};

struct AnimationData {
    std::string name;
    float duration = 0;
    std::vector<TimelineData> timelines;
};

struct SkeletonData {
    std::string name;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots; // also the drawing order, first at the back
    std::vector<SkinData> skins; // the first is the skin a new skeleton wears
    std::vector<AnimationData> animations;
};

inline bool isBoneTimeline(TimelineType type) {
    return type == TimelineType::BoneTranslate || type == TimelineType::BoneRotate ||
           type == TimelineType::BoneScale;
}

} // namespace engine::skeleton
