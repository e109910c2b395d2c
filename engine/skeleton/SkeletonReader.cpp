/*
 * Parses a skeleton file in one forward pass, with a single Cursor handed from section to section.
 * Bones come first, then slots, skins and animations, because each index is checked against lists
 * already read. Errors travel inside the cursor instead of through return values: after the first
 * one, reads yield zeros, counts yield 0 and the loops stop. decodeSkeleton looks at the cursor
 * once at the end, logs the fault and empties the output.
 */
#include "engine/skeleton/SkeletonReader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "engine/core/Log.h"

namespace engine::skeleton {

namespace {

// A bounds-checked cursor. The first failure sticks: later reads return zeros and the
// position and reason of the first fault are what gets logged.
class Cursor {
public:
    // Keeps a view, not a copy, so the bytes must outlive the cursor.
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}

    bool ok() const { return error_ == nullptr; }
    const char* error() const { return error_; }
    size_t errorOffset() const { return errorOffset_; }
    size_t offset() const { return pos_; }
    // Cannot wrap below zero, because pos_ moves only after need() has confirmed the bytes are
    // there.
    size_t remaining() const { return bytes_.size() - pos_; }

    void fail(const char* reason) { failAt(reason, pos_); }
    // Keeps the pointer, not the text, so reasons must outlive the cursor; the callers here pass
    // string literals. Later faults are dropped because they are often just results of the first.
    void failAt(const char* reason, size_t offset) {
        if (!error_) {
            error_ = reason;
            errorOffset_ = offset;
        }
    }

    uint8_t u8() {
        if (!need(1)) return 0;
        return static_cast<uint8_t>(bytes_[pos_++]);
    }
    // Low byte first: the bytes 0x34 0x12 give 0x1234. Without the inner casts a byte of 0x80 or
    // more could be sign-extended where char is signed and spoil the high bits.
    uint16_t u16() {
        if (!need(2)) return 0;
        uint16_t v = static_cast<uint16_t>(static_cast<uint8_t>(bytes_[pos_]) |
                                           (static_cast<uint8_t>(bytes_[pos_ + 1]) << 8));
        pos_ += 2;
        return v;
    }
    // Reuses the unsigned read, so 0xFFFF becomes -1, the parent value of a root bone.
    int16_t i16() { return static_cast<int16_t>(u16()); }
    // Built byte by byte, so the host's byte order does not matter. Infinities and NaN are refused
    // here because NaN makes both halves of a test such as "below 0 or above the maximum" false
    // and would pass the range checks further down.
    float f32() {
        const size_t at = pos_;
        if (!need(4)) return 0;
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 4;
        float v = 0;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) {
            failAt("non-finite number", at);
            return 0;
        }
        return v;
    }
    // One length byte, then that many bytes, so a name has at most 255 and may be empty. If the
    // length itself cannot be read, n is 0 and need() still answers false because the error
    // sticks.
    std::string string() {
        const size_t at = pos_;
        const uint8_t n = u8();
        if (!need(n)) return {};
        std::string s(bytes_.substr(pos_, n));
        pos_ += n;
        // A name with a NUL would look shorter through c_str() than it does to a string
        // comparison.
        if (s.find('\0') != std::string::npos) {
            failAt("NUL byte in a name", at);
            return {};
        }
        return s;
    }
    // Maps each byte to 0..1: 255 gives 1 and 51 gives 0.2.
    ColorF color() {
        ColorF c;
        c.r = u8() / 255.0f;
        c.g = u8() / 255.0f;
        c.b = u8() / 255.0f;
        c.a = u8() / 255.0f;
        return c;
    }
    /// Reads a count and checks it against a limit and against the bytes left, given the
    /// smallest size one record can have.
    size_t count(size_t limit, size_t minRecordBytes, const char* what) {
        // Taken before the read, so the log points at the count itself and not past it.
        const size_t at = pos_;
        const size_t n = u16();
        if (!ok()) return 0;
        // The second test catches counts within the limit that the file cannot hold: 100 bones
        // need at least 2300 bytes, so with 2000 left they are refused before any reserve. A
        // 16-bit count times these small sizes cannot overflow size_t.
        if (n > limit || n * minRecordBytes > remaining()) {
            failAt(what, at);
            return 0;
        }
        return n;
    }

private:
    // Tests for an earlier error first, which is what makes later reads return zeros without
    // moving the position.
    bool need(size_t n) {
        if (!ok()) return false;
        if (n > remaining()) {
            fail("truncated");
            return false;
        }
        return true;
    }

    std::string_view bytes_;
    size_t pos_ = 0;
    // Null means no failure so far; errorOffset_ has a meaning only when this is set.
    const char* error_ = nullptr;
    size_t errorOffset_ = 0;
};

// Smallest encodings, used to bound counts before anything is reserved.
constexpr size_t kMinBoneBytes = 1 + 2 + 5 * 4;
constexpr size_t kMinSlotBytes = 1 + 2 + 4 + 1;
constexpr size_t kMinSkinBytes = 1 + 2;
// Slot index, two empty names, five floats and a colour: 28 bytes.
constexpr size_t kMinAttachmentBytes = 2 + 1 + 1 + 5 * 4 + 4;
constexpr size_t kMinAnimationBytes = 1 + 4 + 2;
// Includes one smallest key after the type, target and key count, since a timeline without keys is
// refused.
constexpr size_t kMinTimelineBytes = 1 + 2 + 2 + 5 + 1;
// Time, curve and a one-byte value, which is an alpha or the length of an empty attachment name.
constexpr size_t kMinKeyBytes = 4 + 1 + 1;

// Must cover exactly the TimelineType values, since the number is cast to the enum after this
// check. A new type also needs a case in readKeyValue and in the writer.
bool validType(uint8_t t) {
    return t >= 1 && t <= 6;
}

// Reads one name and refuses it when an earlier record of the same kind had it.
std::string uniqueName(Cursor& in, std::unordered_set<std::string>& seen, const char* duplicateReason) {
    const size_t at = in.offset();
    std::string name = in.string();
    // The empty string counts as a name, so two unnamed records of one kind are duplicates. A
    // failed read also returns an empty string, hence the ok() test first.
    if (in.ok() && !seen.insert(name).second) in.failAt(duplicateReason, at);
    return name;
}

void readBones(Cursor& in, SkeletonData& out) {
    const size_t at = in.offset();
    const size_t n = in.count(kMaxBones, kMinBoneBytes, "bad bone count");
    // A failed count also returns 0, but its own reason is already set and stays.
    if (in.ok() && n == 0) in.failAt("a skeleton needs at least one bone", at);
    std::unordered_set<std::string> names;
    out.bones.reserve(n);
    for (size_t i = 0; i < n && in.ok(); ++i) {
        BoneData bone;
        bone.name = uniqueName(in, names, "duplicate bone name");
        const size_t parentAt = in.offset();
        // Bone 0 can only have -1 here, while bone 2 can have -1, 0 or 1.
        bone.parent = in.i16();
        // Parents come first, so the bone list is already in update order and has no cycles.
        if (in.ok() && (bone.parent < -1 || bone.parent >= static_cast<int>(i)))
            in.failAt("bone parent must be an earlier bone", parentAt);
        bone.x = in.f32();
        bone.y = in.f32();
        bone.rotation = in.f32();
        bone.scaleX = in.f32();
        bone.scaleY = in.f32();
        // A record that failed halfway is added as well; decodeSkeleton throws the whole output
        // away in that case.
        out.bones.push_back(std::move(bone));
    }
}

void readSlots(Cursor& in, SkeletonData& out) {
    const size_t n = in.count(kMaxSlots, kMinSlotBytes, "bad slot count");
    std::unordered_set<std::string> names;
    out.slots.reserve(n);
    for (size_t i = 0; i < n && in.ok(); ++i) {
        SlotData slot;
        slot.name = uniqueName(in, names, "duplicate slot name");
        const size_t boneAt = in.offset();
        slot.bone = in.u16();
        // Read as unsigned, so only the upper bound needs a test. readBones must have run before
        // this.
        if (in.ok() && slot.bone >= static_cast<int>(out.bones.size()))
            in.failAt("slot bone out of range", boneAt);
        slot.color = in.color();
        // Not checked against the skins, which are read later; a name no skin has makes
        // findAttachment return null.
        slot.attachment = in.string();
        out.slots.push_back(std::move(slot));
    }
}

void readSkins(Cursor& in, SkeletonData& out) {
    const size_t n = in.count(kMaxSkins, kMinSkinBytes, "bad skin count");
    std::unordered_set<std::string> names;
    out.skins.reserve(n);
    for (size_t i = 0; i < n && in.ok(); ++i) {
        SkinData skin;
        skin.name = uniqueName(in, names, "duplicate skin name");
        const size_t entries = in.count(kMaxSkinEntries, kMinAttachmentBytes, "bad attachment count");
        skin.attachments.reserve(entries);
        // A repeated slot and name pair is accepted; findAttachment returns the earlier one.
        for (size_t e = 0; e < entries && in.ok(); ++e) {
            AttachmentData a;
            const size_t slotAt = in.offset();
            a.slot = in.u16();
            if (in.ok() && a.slot >= static_cast<int>(out.slots.size()))
                in.failAt("attachment slot out of range", slotAt);
            a.name = in.string();
            a.region = in.string();
            a.x = in.f32();
            a.y = in.f32();
            a.rotation = in.f32();
            const size_t sizeAt = in.offset();
            a.width = in.f32();
            a.height = in.f32();
            // Zero is allowed. The offset is that of the width even when the height is the
            // negative one.
            if (in.ok() && (a.width < 0 || a.height < 0)) in.failAt("negative attachment size", sizeAt);
            a.color = in.color();
            skin.attachments.push_back(std::move(a));
        }
        out.skins.push_back(std::move(skin));
    }
}

// Has to consume the same bytes per type as encodeSkeleton writes, or the following keys are read
// from the wrong place. Values a type does not use stay 0, and an alpha goes into values[0], not
// values[3].
void readKeyValue(Cursor& in, TimelineType type, Keyframe& key) {
    switch (type) {
    case TimelineType::BoneTranslate:
    case TimelineType::BoneScale:
        key.values[0] = in.f32();
        key.values[1] = in.f32();
        break;
    case TimelineType::BoneRotate:
        key.values[0] = in.f32();
        break;
    case TimelineType::SlotColor: {
        const ColorF c = in.color();
        key.values[0] = c.r;
        key.values[1] = c.g;
        key.values[2] = c.b;
        key.values[3] = c.a;
        break;
    }
    case TimelineType::SlotAlpha:
        key.values[0] = in.u8() / 255.0f;
        break;
    case TimelineType::SlotAttachment:
        key.attachment = in.string();
        break;
    }
}

void readAnimations(Cursor& in, SkeletonData& out) {
    const size_t n = in.count(kMaxAnimations, kMinAnimationBytes, "bad animation count");
    std::unordered_set<std::string> names;
    out.animations.reserve(n);
    for (size_t i = 0; i < n && in.ok(); ++i) {
        AnimationData animation;
        animation.name = uniqueName(in, names, "duplicate animation name");
        const size_t durationAt = in.offset();
        animation.duration = in.f32();
        if (in.ok() && (animation.duration < 0 || animation.duration > kMaxDuration))
            in.failAt("animation duration out of range", durationAt);
        const size_t timelines = in.count(kMaxTimelines, kMinTimelineBytes, "bad timeline count");
        animation.timelines.reserve(timelines);
        for (size_t t = 0; t < timelines && in.ok(); ++t) {
            TimelineData timeline;
            const size_t typeAt = in.offset();
            const uint8_t type = in.u8();
            if (in.ok() && !validType(type)) {
                in.failAt("unknown timeline type", typeAt);
                // Leaves before the cast, so an unknown number never becomes a TimelineType.
                break;
            }
            timeline.type = static_cast<TimelineType>(type);
            const size_t targetAt = in.offset();
            timeline.target = in.u16();
            // With 3 bones and 2 slots, target 2 is fine for a rotation and refused for an alpha.
            const size_t limit = isBoneTimeline(timeline.type) ? out.bones.size() : out.slots.size();
            if (in.ok() && static_cast<size_t>(timeline.target) >= limit)
                in.failAt("timeline target out of range", targetAt);
            const size_t keysAt = in.offset();
            const size_t keys = in.count(kMaxKeys, kMinKeyBytes, "bad key count");
            if (in.ok() && keys == 0) in.failAt("a timeline needs at least one key", keysAt);
            timeline.keys.reserve(keys);
            float lastTime = 0;
            for (size_t k = 0; k < keys && in.ok(); ++k) {
                Keyframe key;
                const size_t timeAt = in.offset();
                key.time = in.f32();
                // Starting lastTime at 0 rules out negative times. Equal times pass: 0, 0.5, 0.5
                // is accepted, 0, 0.5, 0.4 is not. In an animation of duration 0, keys can only
                // sit at 0.
                if (in.ok() && (key.time < lastTime || key.time > animation.duration))
                    in.failAt("key times must ascend within the duration", timeAt);
                lastTime = key.time;
                const size_t curveAt = in.offset();
                const uint8_t curve = in.u8();
                if (in.ok() && curve > static_cast<uint8_t>(Curve::Stepped))
                    in.failAt("unknown curve", curveAt);
                key.curve = static_cast<Curve>(curve);
                readKeyValue(in, timeline.type, key);
                timeline.keys.push_back(std::move(key));
            }
            animation.timelines.push_back(std::move(timeline));
        }
        out.animations.push_back(std::move(animation));
    }
}

} // namespace

bool decodeSkeleton(std::string_view bytes, const std::string& nameForLog, SkeletonData& out) {
    out = SkeletonData();
    Cursor in(bytes);
    // The order matters: 8 bytes cover magic, version and flags, so the length test must come
    // before memcmp looks at the first four.
    if (bytes.size() > kMaxFileBytes) {
        in.failAt("file too large", 0);
    } else if (bytes.size() < 8 || std::memcmp(bytes.data(), kSkeletonMagic, 4) != 0) {
        in.failAt("not a skeleton file (bad magic)", 0);
    } else {
        // Steps over the magic, already compared above, so that offsets in the log count from the
        // start of the file.
        in.u8();
        in.u8();
        in.u8();
        in.u8();
        const size_t versionAt = in.offset();
        const uint16_t version = in.u16();
        // Parsing needs no early return here: with the error set, the calls below read nothing.
        if (version != kSkeletonVersion) in.failAt("unsupported version", versionAt);
        const size_t flagsAt = in.offset();
        if (in.u16() != 0 && in.ok()) in.failAt("unknown flags", flagsAt);
        out.name = in.string();
        readBones(in, out);
        readSlots(in, out);
        readSkins(in, out);
        readAnimations(in, out);
        // Leftover bytes mean the counts and the content disagree, so the file is refused even
        // though each record was valid.
        if (in.ok() && in.remaining() != 0) in.fail("trailing bytes");
    }
    if (!in.ok()) {
        logAt(LogLevel::Error, "skeleton %s: %s at byte %zu", nameForLog.c_str(), in.error(),
              in.errorOffset());
        // Drops the partly filled result, so the caller is left with an empty skeleton.
        out = SkeletonData();
        return false;
    }
    return true;
}

} // namespace engine::skeleton
