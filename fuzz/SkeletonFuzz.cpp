// Binary skeleton files (*.skel). A file the reader accepts must be one the writer could have
// produced, byte for byte, and every index in it must point where the runtime will look.
#include <cmath>
#include <string>

#include "FuzzSupport.h"
#include "engine/skeleton/SkeletonReader.h"
#include "engine/skeleton/SkeletonWriter.h"

namespace {

using namespace engine::skeleton;

void checkSkeleton(const SkeletonData& data) {
    FUZZ_CHECK(!data.bones.empty() && data.bones.size() <= kMaxBones);
    for (size_t i = 0; i < data.bones.size(); ++i) {
        const BoneData& bone = data.bones[i];
        // Parents first: the runtime updates bones in file order and relies on it.
        FUZZ_CHECK(bone.parent >= -1 && bone.parent < static_cast<int>(i));
        FUZZ_CHECK(std::isfinite(bone.x) && std::isfinite(bone.y) && std::isfinite(bone.rotation) &&
                   std::isfinite(bone.scaleX) && std::isfinite(bone.scaleY));
    }
    for (const SlotData& slot : data.slots)
        FUZZ_CHECK(slot.bone >= 0 && slot.bone < static_cast<int>(data.bones.size()));
    for (const SkinData& skin : data.skins) {
        for (const AttachmentData& attachment : skin.attachments) {
            FUZZ_CHECK(attachment.slot >= 0 && attachment.slot < static_cast<int>(data.slots.size()));
            FUZZ_CHECK(attachment.width >= 0 && attachment.height >= 0);
        }
    }
    for (const AnimationData& animation : data.animations) {
        FUZZ_CHECK(animation.duration >= 0 && animation.duration <= kMaxDuration);
        for (const TimelineData& timeline : animation.timelines) {
            const size_t targets = isBoneTimeline(timeline.type) ? data.bones.size() : data.slots.size();
            FUZZ_CHECK(timeline.target >= 0 && static_cast<size_t>(timeline.target) < targets);
            FUZZ_CHECK(!timeline.keys.empty());
            float last = 0;
            for (const Keyframe& key : timeline.keys) {
                FUZZ_CHECK(key.time >= last && key.time <= animation.duration);
                FUZZ_CHECK(key.curve == Curve::Linear || key.curve == Curve::Stepped);
                last = key.time;
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::asText(data, size);
    SkeletonData skeleton;
    if (!decodeSkeleton(bytes, "fuzz.skel", skeleton)) return 0;
    checkSkeleton(skeleton);
    FUZZ_CHECK(encodeSkeleton(skeleton) == bytes);
    return 0;
}
