/*
 * Serialises a skeleton by appending to one string, section by section, in the order
 * decodeSkeleton reads it: header, bones, slots, skins, animations. Each section is a 16-bit count
 * followed by its records, and the small put functions fix the byte order and the width of each
 * value. Nothing is marked or padded, so a change in field order or size must be made in the
 * reader too, together with its minimum record sizes.
 */
#pragma once
// Encodes SkeletonData into the binary skeleton format (engine/skeleton/SkeletonFormat.md).
// Header-only so the asset generator and the tests write files without linking the engine.
// The writer trusts its input to respect the format's limits; the reader checks everything.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/skeleton/SkeletonData.h"

namespace engine::skeleton {

namespace writer_detail {

inline void putU8(std::string& out, uint8_t v) {
    out.push_back(static_cast<char>(v));
}
// Low byte first whatever the host uses: 0x1234 is written as 0x34 0x12.
inline void putU16(std::string& out, uint16_t v) {
    putU8(out, static_cast<uint8_t>(v & 0xFF));
    putU8(out, static_cast<uint8_t>(v >> 8));
}
// A parent of -1 becomes 0xFFFF, which the reader's i16 turns back into -1.
inline void putI16(std::string& out, int v) {
    putU16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
}
// Copies the bit pattern, so a finite number comes back exactly. Infinities and NaN are written
// too, but the reader refuses them.
inline void putF32(std::string& out, float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i)
        putU8(out, static_cast<uint8_t>((bits >> (8 * i)) & 0xFF));
}
// The length has one byte, so longer text is cut: a 300-byte name keeps its first 255. Names that
// differ only after that point become duplicates, which the reader rejects.
inline void putString(std::string& out, const std::string& s) {
    const size_t n = std::min<size_t>(s.size(), 255);
    putU8(out, static_cast<uint8_t>(n));
    out.append(s, 0, n);
}
// Clamps before scaling, as 1.2 would give 306 and wrap to 50 in a byte. Rounding makes 0.5 into
// 128, read back as about 0.502; a value that came from a byte returns to the same byte.
inline uint8_t channel(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
inline void putColor(std::string& out, const ColorF& c) {
    putU8(out, channel(c.r));
    putU8(out, channel(c.g));
    putU8(out, channel(c.b));
    putU8(out, channel(c.a));
}

} // namespace writer_detail

/// The file bytes of a skeleton.
inline std::string encodeSkeleton(const SkeletonData& data) {
    using namespace writer_detail;
    std::string out;
    // The length is given because the magic array has no terminating NUL.
    out.append(kSkeletonMagic, 4);
    putU16(out, kSkeletonVersion);
    // The flags field; the reader refuses anything but 0.
    putU16(out, 0);
    putString(out, data.name);

    // The cast keeps 16 bits, enough for each count while it respects the limits in
    // SkeletonData.h, the largest being 4096 keys.
    putU16(out, static_cast<uint16_t>(data.bones.size()));
    for (const BoneData& bone : data.bones) {
        putString(out, bone.name);
        putI16(out, bone.parent);
        putF32(out, bone.x);
        putF32(out, bone.y);
        putF32(out, bone.rotation);
        putF32(out, bone.scaleX);
        putF32(out, bone.scaleY);
    }

    putU16(out, static_cast<uint16_t>(data.slots.size()));
    for (const SlotData& slot : data.slots) {
        putString(out, slot.name);
        putU16(out, static_cast<uint16_t>(slot.bone));
        putColor(out, slot.color);
        putString(out, slot.attachment);
    }

    putU16(out, static_cast<uint16_t>(data.skins.size()));
    for (const SkinData& skin : data.skins) {
        putString(out, skin.name);
        putU16(out, static_cast<uint16_t>(skin.attachments.size()));
        for (const AttachmentData& a : skin.attachments) {
            putU16(out, static_cast<uint16_t>(a.slot));
            putString(out, a.name);
            putString(out, a.region);
            putF32(out, a.x);
            putF32(out, a.y);
            putF32(out, a.rotation);
            putF32(out, a.width);
            putF32(out, a.height);
            putColor(out, a.color);
        }
    }

    putU16(out, static_cast<uint16_t>(data.animations.size()));
    for (const AnimationData& animation : data.animations) {
        putString(out, animation.name);
        putF32(out, animation.duration);
        putU16(out, static_cast<uint16_t>(animation.timelines.size()));
        for (const TimelineData& timeline : animation.timelines) {
            // The enum's number goes into the file, so renumbering TimelineType would change the
            // meaning of existing files. The same holds for Curve below.
            putU8(out, static_cast<uint8_t>(timeline.type));
            putU16(out, static_cast<uint16_t>(timeline.target));
            putU16(out, static_cast<uint16_t>(timeline.keys.size()));
            for (const Keyframe& key : timeline.keys) {
                putF32(out, key.time);
                putU8(out, static_cast<uint8_t>(key.curve));
                // The key does not say how long its value is; the reader works that out from the
                // timeline type, so these cases must match readKeyValue.
                switch (timeline.type) {
                case TimelineType::BoneTranslate:
                case TimelineType::BoneScale:
                    putF32(out, key.values[0]);
                    putF32(out, key.values[1]);
                    break;
                case TimelineType::BoneRotate:
                    putF32(out, key.values[0]);
                    break;
                case TimelineType::SlotColor:
                    putColor(out, ColorF{key.values[0], key.values[1], key.values[2], key.values[3]});
                    break;
                case TimelineType::SlotAlpha:
                    // The alpha is taken from values[0], where readKeyValue puts it.
                    putU8(out, channel(key.values[0]));
                    break;
                case TimelineType::SlotAttachment:
                    putString(out, key.attachment);
                    break;
                }
            }
        }
    }
    return out;
}

} // namespace engine::skeleton
