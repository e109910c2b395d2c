/*
 * Plays key-framed animations on numbered tracks and draws a skeleton's slots in the resulting
 * pose. Each update moves the live tracks forward in time, which collects events and final poses,
 * then writes the sampled keys into bones_ and slots_, and last tells the listeners. Entries that
 * leave a track wait in retired_ until the listeners have run, because the events hold plain
 * pointers to them. Drawing builds world transforms from the local bone states and adds a quad for
 * each visible slot. Keys, names and attachments are read from the shared model_, and bones_ and
 * slots_ are sized to match it when it loads.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/BlockPool.h"
#include "engine/core/DrawList.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/skeleton/LoopTime.h"

namespace engine {

using skeleton::AnimationData;
using skeleton::ColorF;
using skeleton::Curve;
using skeleton::Keyframe;
using skeleton::ResolvedAttachment;
using skeleton::TimelineData;
using skeleton::TimelineType;

namespace {

// The name getters return references, so the "nothing here" answer needs a string that outlives
// the call.
const std::string kEmpty;

// A listener that keeps starting zero-length animations must not hang the frame.
constexpr size_t kMaxEventsPerFlush = 10000;

// noteTrack and applyTracks shift 1u by the track number, which is undefined from 32 upwards.
static_assert(SkeletonAnimation::kMaxTracks <= 32, "live tracks are bits of a 32-bit word");

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

// Scale acts before rotation: (a, b) is the rotated x axis times scaleX, (c, d) the rotated y axis
// times scaleY. With rotation 90 and scaleX 2 the x axis becomes (0, 2), within float rounding.
AffineTransform localTransform(float x, float y, float rotation, float scaleX, float scaleY) {
    const float r = rotation * kDegreesToRadians;
    const float cs = std::cos(r), sn = std::sin(r);
    AffineTransform t;
    t.a = cs * scaleX;
    t.b = sn * scaleX;
    t.c = -sn * scaleY;
    t.d = cs * scaleY;
    t.tx = x;
    t.ty = y;
    return t;
}

// Scale is fixed at 1 here because computeBounds and draw bring the attachment's size in through
// its width and height.
AffineTransform attachmentTransform(const skeleton::AttachmentData& a) {
    return localTransform(a.x, a.y, a.rotation, 1.0f, 1.0f);
}

// Clamping first keeps the rounded result within 0..255, so products above 1 cannot wrap around in
// the cast. 0.5 gives 127.5, which rounds to 128.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Where in its animation an entry is at a track time: wrapped for loops (the end of a loop
// shows the last frame rather than the first), held at the end otherwise.
float poseTime(const AnimationData& animation, bool loop, float time) {
    const float d = animation.duration;
    if (!loop || d <= 0) return std::min(time, d);
    const float wrapped = skeleton::loopRemainder(time, d);
    // With a duration of 2, time 5 gives 1, time 4 wraps to 0 and so gives 2, and time 0 stays 0
    // because the loop has only just begun.
    return (wrapped == 0.0f && time > 0.0f) ? d : wrapped;
}

// Where several keys share a time, the last of them wins: times 0, 0.5, 0.5, 1 at time 0.5 give
// index 2. Both branches use the same "time < key" test, so they agree on this. For a time before
// the first key the binary search would step below index 0, hence the demand on the caller.
size_t keyBefore(const std::vector<Keyframe>& keys, float time) {
    // Last key whose time is <= time (the caller made sure one exists). Our timelines hold a
    // handful of keys: a scan beats the binary search there.
    constexpr size_t kScanned = 8;
    if (keys.size() <= kScanned) {
        size_t i = 1;
        while (i < keys.size() && !(time < keys[i].time))
            ++i;
        return i - 1;
    }
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    return static_cast<size_t>(it - keys.begin()) - 1;
}

// The values a timeline of this type sets (the rest of a key's four are unused).
int channelsOf(TimelineType type) {
    switch (type) {
    case TimelineType::BoneRotate:
    case TimelineType::SlotAlpha:
        return 1;
    case TimelineType::BoneTranslate:
    case TimelineType::BoneScale:
        return 2;
    default:
        return 4;
    }
}

// Times outside the keys hold the first or last key's values; between two keys the values are
// blended linearly unless the earlier key is stepped. Keys at 1.0 (value 10) and 2.0 (value 20)
// sampled at 1.25 give f = 0.25 and 12.5. The timeline must have at least one key, and out is
// written only for the channels its type uses.
void sample(const TimelineData& timeline, float time, float out[4]) {
    const std::vector<Keyframe>& keys = timeline.keys;
    const Keyframe* from = &keys.front();
    const Keyframe* to = nullptr;
    float f = 0;
    if (time >= keys.back().time) {
        from = &keys.back();
    } else if (time > keys.front().time) {
        // Time is strictly before the last key here, so the key found is never the last one and i
        // + 1 exists.
        const size_t i = keyBefore(keys, time);
        from = &keys[i];
        to = &keys[i + 1];
        const float span = to->time - from->time;
        if (from->curve == Curve::Stepped || span <= 0)
            to = nullptr;
        else
            f = (time - from->time) / span;
    }
    const int channels = channelsOf(timeline.type);
    for (int c = 0; c < channels; ++c)
        out[c] = to ? from->values[c] + (to->values[c] - from->values[c]) * f : from->values[c];
}

} // namespace

// --- TrackEntry ---------------------------------------------------------------------------------

const std::string& TrackEntry::getAnimationName() const {
    return animation_ ? animation_->name : kEmpty;
}
float TrackEntry::getAnimationDuration() const {
    return animation_ ? animation_->duration : 0.0f;
}
// Entries made with make_unique come through here. The size passed to the matching delete is the
// one allocated, which lets the block go back under the same size.
void* TrackEntry::operator new(std::size_t size) {
    return allocateBlock(size);
}
void TrackEntry::operator delete(void* block, std::size_t size) noexcept {
    releaseBlock(block, size);
}

// The links are plain pointers and own nothing by themselves, so waiting entries would leak unless
// each is popped into a unique_ptr that frees it.
SkeletonAnimation::EntryQueue::~EntryQueue() {
    while (!empty())
        pop_front();
}

// Takes ownership out of the unique_ptr and into the chain; pop_front hands it back.
void SkeletonAnimation::EntryQueue::push_back(std::unique_ptr<TrackEntry> entry) {
    TrackEntry* raw = entry.release();
    raw->next_ = nullptr;
    (tail_ ? tail_->next_ : head_) = raw;
    tail_ = raw;
}

// The queue must not be empty, as head_ is read without a check. Clearing tail_ with the last
// entry matters: push_back would otherwise link the next entry behind one that has already left.
std::unique_ptr<TrackEntry> SkeletonAnimation::EntryQueue::pop_front() {
    std::unique_ptr<TrackEntry> entry(head_);
    head_ = head_->next_;
    if (!head_) tail_ = nullptr;
    entry->next_ = nullptr;
    return entry;
}

// --- Creation -----------------------------------------------------------------------------------

SkeletonAnimation::SkeletonAnimation() = default;

// Entries still on their tracks go without calling listeners: the scene they would touch is
// going away too.
SkeletonAnimation::~SkeletonAnimation() = default;

// When loading fails the node is still returned, with model_ null; the methods test for that
// before they touch bones_ or slots_.
std::unique_ptr<SkeletonAnimation> SkeletonAnimation::createWithBinaryFile(const std::string& skeletonFile,
                                                                           const std::string& atlasFile,
                                                                           float scale) {
    auto node = Node::create<SkeletonAnimation>();
    node->load(skeletonFile, atlasFile, scale);
    return node;
}

void SkeletonAnimation::purgeCache() {
    skeleton::SkeletonCache::get().clear();
}

bool SkeletonAnimation::init() {
    scheduleUpdate();
    return true;
}

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    // A node that was taken out with cleanup and put back needs its clock again.
    scheduleUpdate();
}

// The order counts: file_ is set first because the messages use it, the state vectors are sized
// before the set-up pose is written into them, and skin_ is chosen before the slots look up their
// attachments through it.
void SkeletonAnimation::load(const std::string& skeletonFile, const std::string& atlasFile, float scale) {
    file_ = skeletonFile;
    if (!std::isfinite(scale)) {
        logAt(LogLevel::Warning, "skeleton %s: scale is not a number, using 1", skeletonFile.c_str());
        scale = 1.0f;
    }
    scale_ = scale;
    model_ = skeleton::SkeletonCache::get().load(skeletonFile, atlasFile);
    if (!model_) return;
    const skeleton::SkeletonData& data = *model_->data;
    bones_.resize(data.bones.size());
    slots_.resize(data.slots.size());
    // Room for a busy frame's events, so playing animations later takes nothing from the heap.
    finalPoses_.reserve(8);
    events_.reserve(16);
    retired_.reserve(8);
    // The first skin is worn by default; -1 stands for a skeleton without skins, and getSkinName
    // checks for it.
    skin_ = data.skins.empty() ? -1 : 0;
    setToSetupPose();
    computeBounds();
}

// --- Skins ----------------------------------------------------------------------------------------

bool SkeletonAnimation::setSkin(const std::string& name) {
    if (!model_) return false;
    const int index = model_->findSkin(name);
    if (index < 0) {
        reportMissingAsset("skin", file_ + ":" + name);
        return false;
    }
    skin_ = index;
    for (size_t i = 0; i < slots_.size(); ++i)
        resolveAttachment(slots_[i], static_cast<int>(i));
    computeBounds();
    return true;
}

const std::string& SkeletonAnimation::getSkinName() const {
    return (model_ && skin_ >= 0) ? model_->data->skins[static_cast<size_t>(skin_)].name : kEmpty;
}

bool SkeletonAnimation::hasSkin(const std::string& name) const {
    return model_ && model_->findSkin(name) >= 0;
}

std::vector<std::string> SkeletonAnimation::getSkinNames() const {
    std::vector<std::string> names;
    if (model_) {
        for (const auto& skin : model_->data->skins)
            names.push_back(skin.name);
    }
    return names;
}

// --- Pose -----------------------------------------------------------------------------------------

void SkeletonAnimation::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void SkeletonAnimation::setBonesToSetupPose() {
    if (!model_) return;
    const auto& bones = model_->data->bones;
    for (size_t i = 0; i < bones.size(); ++i) {
        bones_[i] = BoneState{bones[i].x, bones[i].y, bones[i].rotation, bones[i].scaleX, bones[i].scaleY};
    }
}

void SkeletonAnimation::setSlotsToSetupPose() {
    if (!model_) return;
    const auto& slots = model_->data->slots;
    for (size_t i = 0; i < slots.size(); ++i) {
        slots_[i].color = slots[i].color;
        slots_[i].attachmentName = slots[i].attachment;
        resolveAttachment(slots_[i], static_cast<int>(i));
    }
}

// Gives -1 both for an unknown name and for a node without a model, so a result of 0 or more also
// tells the caller that model_ and slots_ can be used.
int SkeletonAnimation::findSlot(const std::string& name) const {
    if (!model_) return -1;
    auto it = model_->slotIndex.find(name);
    return it == model_->slotIndex.end() ? -1 : it->second;
}

// Forgetting keyedName makes the next attachment key take effect again. If a timeline keys "a" and
// setAttachment puts "b" in the slot, the next applied frame compares names, sees the difference
// and brings "a" back; with keyedName left in place it would skip the slot and "b" would stay.
void SkeletonAnimation::resolveAttachment(SlotState& slot, int slotIndex) {
    slot.attachment = model_->findAttachment(skin_, slotIndex, slot.attachmentName);
    slot.keyedName = nullptr;
}

bool SkeletonAnimation::setAttachment(const std::string& slot, const std::string& attachment) {
    const int index = findSlot(slot);
    if (index < 0) return false;
    slots_[static_cast<size_t>(index)].attachmentName = attachment;
    resolveAttachment(slots_[static_cast<size_t>(index)], index);
    return true;
}

std::string SkeletonAnimation::getAttachmentName(const std::string& slot) const {
    const int index = findSlot(slot);
    if (index < 0) return {};
    const SlotState& state = slots_[static_cast<size_t>(index)];
    // A name that did not resolve to an attachment shows nothing, so it is reported as empty
    // although the slot still remembers it.
    return state.attachment ? state.attachmentName : std::string();
}

// Leaves the slot's alpha as it is; the RGBA overload builds on this one and then sets alpha.
bool SkeletonAnimation::setSlotColor(const std::string& slot, Color3B color) {
    const int index = findSlot(slot);
    if (index < 0) return false;
    ColorF& c = slots_[static_cast<size_t>(index)].color;
    c.r = color.r / 255.0f;
    c.g = color.g / 255.0f;
    c.b = color.b / 255.0f;
    return true;
}

bool SkeletonAnimation::setSlotColor(const std::string& slot, Color4B color) {
    if (!setSlotColor(slot, Color3B(color.r, color.g, color.b))) return false;
    slots_[static_cast<size_t>(findSlot(slot))].color.a = color.a / 255.0f;
    return true;
}

Color4B SkeletonAnimation::getSlotColor(const std::string& slot) const {
    const int index = findSlot(slot);
    if (index < 0) return Color4B(255, 255, 255, 255);
    const ColorF& c = slots_[static_cast<size_t>(index)].color;
    return Color4B(toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
}

bool SkeletonAnimation::getBonePose(const std::string& bone, BonePose& out) const {
    if (!model_) return false;
    auto it = model_->boneIndex.find(bone);
    if (it == model_->boneIndex.end()) return false;
    const BoneState& b = bones_[static_cast<size_t>(it->second)];
    out = BonePose{b.x, b.y, b.rotation, b.scaleX, b.scaleY};
    return true;
}

// Works in one pass, reading the parent's finished transform from out, so parents must come before
// their children in the bone list. Needs a loaded model; the callers check. With setupPose the
// file's values are used and bones_ is ignored.
void SkeletonAnimation::worldTransforms(bool setupPose, std::vector<AffineTransform>& out) const {
    const auto& bones = model_->data->bones;
    out.resize(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        const AffineTransform local = setupPose ? localTransform(bones[i].x, bones[i].y, bones[i].rotation,
                                                                 bones[i].scaleX, bones[i].scaleY)
                                                : localTransform(bones_[i].x, bones_[i].y, bones_[i].rotation,
                                                                 bones_[i].scaleX, bones_[i].scaleY);
        const int parent = bones[i].parent;
        out[i] = parent >= 0 ? out[static_cast<size_t>(parent)].concat(local) : local;
    }
}

// Measures the set-up pose with the set-up attachments, so the content size does not change while
// animations play or when setAttachment swaps a picture. Only loading and setSkin call for it.
void SkeletonAnimation::computeBounds() {
    localBounds_ = Rect();
    if (!model_) {
        setContentSize(Size());
        return;
    }
    // The scratch vector is shared with draw to save an allocation; each refills it before
    // reading, so nothing may rely on its content between calls.
    std::vector<AffineTransform>& world = worldScratch_;
    worldTransforms(true, world);
    const AffineTransform scale{scale_, 0, 0, scale_, 0, 0};
    const auto& slots = model_->data->slots;
    bool any = false;
    for (size_t i = 0; i < slots.size(); ++i) {
        const ResolvedAttachment* a = model_->findAttachment(skin_, static_cast<int>(i), slots[i].attachment);
        if (!a || a->data->width <= 0 || a->data->height <= 0) continue;
        // Read from right to left: attachment space to bone space, bone to skeleton, then the
        // creation scale. The rectangle is centred on the attachment's origin, as in draw.
        const AffineTransform m =
            scale.concat(world[static_cast<size_t>(slots[i].bone)]).concat(attachmentTransform(*a->data));
        const Rect r =
            m.applyToRect(Rect(-a->data->width / 2, -a->data->height / 2, a->data->width, a->data->height));
        // The first rectangle replaces the empty starting one rather than joining it, so the
        // origin is not drawn into the bounds of a skeleton that lies away from it.
        localBounds_ = any ? localBounds_.unionWith(r) : r;
        any = true;
    }
    setContentSize(localBounds_.size);
}

Rect SkeletonAnimation::getBoundingBox() const {
    return nodeToParentTransform().applyToRect(localBounds_);
}

// --- Animations -------------------------------------------------------------------------------------

bool SkeletonAnimation::hasAnimation(const std::string& name) const {
    return model_ && model_->findAnimation(name) >= 0;
}

std::vector<std::string> SkeletonAnimation::getAnimationNames() const {
    std::vector<std::string> names;
    if (model_) {
        for (const auto& animation : model_->data->animations)
            names.push_back(animation.name);
    }
    return names;
}

float SkeletonAnimation::getAnimationDuration(const std::string& name) const {
    const int index = model_ ? model_->findAnimation(name) : -1;
    return index < 0 ? -1.0f : model_->data->animations[static_cast<size_t>(index)].duration;
}

// Expects a loaded model and touches no track, so a refused track number or name leaves everything
// playing as before. The entry points into the model's animation list, which stays alive through
// the node's model_.
std::unique_ptr<TrackEntry> SkeletonAnimation::makeEntry(int track, const std::string& name, bool loop,
                                                         float delay) {
    if (track < 0 || track >= kMaxTracks) {
        logAt(LogLevel::Warning, "skeleton %s: track %d is out of range", file_.c_str(), track);
        return nullptr;
    }
    const int index = model_->findAnimation(name);
    if (index < 0) {
        reportMissingAsset("animation", file_ + ":" + name);
        return nullptr;
    }
    auto entry = std::make_unique<TrackEntry>();
    entry->animation_ = &model_->data->animations[static_cast<size_t>(index)];
    entry->trackIndex_ = track;
    entry->loop_ = loop;
    entry->delay_ = std::isfinite(delay) ? delay : 0.0f;
    return entry;
}

// The event and the ownership move together: the End event keeps the raw pointer, and retired_
// keeps the entry alive until flushEvents has delivered it. Entries that never started come
// through here as well when a track is cleared or replaced.
void SkeletonAnimation::retire(std::unique_ptr<TrackEntry> entry) {
    if (!entry) return;
    events_.push_back({EventKind::End, entry.get()});
    retired_.push_back(std::move(entry));
}

// Sets the hand-over on current's own clock. A positive delay counts from current's start, even if
// that moment has passed. Otherwise a looping entry of duration 2 at time 5 hands over at
// ceil(2.5) * 2 = 6, and at time 0 the max makes it play one whole loop, until 2.
void SkeletonAnimation::computeDue(const TrackEntry& current, TrackEntry& next) const {
    const float d = current.animation_->duration;
    if (next.delay_ > 0)
        next.dueTime_ = next.delay_;
    else if (!current.loop_)
        next.dueTime_ = d;
    else if (d <= 0)
        next.dueTime_ = current.time_;
    else
        next.dueTime_ = std::max(d, std::ceil(current.time_ / d) * d);
}

// The new entry is made before the track is emptied, so a failure costs nothing. Called from
// inside a listener, flushEvents returns at once and the replaced entries' End events are
// delivered by the flush already running.
TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
    if (!model_) return nullptr;
    std::unique_ptr<TrackEntry> entry = makeEntry(track, name, loop, 0.0f);
    if (!entry) return nullptr;
    TrackEntry* raw = entry.get();
    Track& t = tracks_[track];
    retireAll(t);
    entry->started_ = true;
    t.current = std::move(entry);
    noteTrack(track);
    // Show the first frame now, so a restart made mid-frame never draws the old pose.
    applyTracks();
    flushEvents();
    // An end listener of the replaced entry may have replaced this one in turn.
    return t.current.get() == raw ? raw : nullptr;
}

// Only the head of a queue behind a current entry gets a due time here. Later ones get theirs in
// advanceTrack when the entry before them starts, since a due time is measured on that entry's
// clock.
TrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay) {
    if (!model_) return nullptr;
    std::unique_ptr<TrackEntry> entry = makeEntry(track, name, loop, delay);
    if (!entry) return nullptr;
    TrackEntry* raw = entry.get();
    Track& t = tracks_[track];
    if (!t.current && t.queue.empty()) {
        if (entry->delay_ <= 0) {
            entry->started_ = true;
            t.current = std::move(entry);
            noteTrack(track);
            applyTracks();
        } else {
            // No current entry exists whose clock could be used, so advanceTrack counts wait_ down
            // instead.
            entry->wait_ = entry->delay_;
            t.queue.push_back(std::move(entry));
        }
    } else {
        if (t.current && t.queue.empty()) computeDue(*t.current, *entry);
        t.queue.push_back(std::move(entry));
    }
    noteTrack(track);
    return raw;
}

TrackEntry* SkeletonAnimation::getCurrent(int track) const {
    if (track < 0 || track >= kMaxTracks) return nullptr;
    return tracks_[track].current.get();
}

const std::string& SkeletonAnimation::getCurrentAnimationName(int track) const {
    const TrackEntry* entry = getCurrent(track);
    return entry ? entry->getAnimationName() : kEmpty;
}

bool SkeletonAnimation::isAnimationPlaying(int track) const {
    const TrackEntry* entry = getCurrent(track);
    // An entry held at its end while another waits is still current, but its completed count of 1
    // makes this false.
    return entry && (entry->loop_ || entry->completedLoops_ == 0);
}

// The current entry goes first and the queue follows in order, so End events arrive in the order
// the entries would have played.
void SkeletonAnimation::retireAll(Track& t) {
    retire(std::move(t.current));
    while (!t.queue.empty())
        retire(t.queue.pop_front());
}

void SkeletonAnimation::clearTrack(int track) {
    if (track < 0 || track >= kMaxTracks) return;
    retireAll(tracks_[track]);
    noteTrack(track);
    finalPoses_.erase(std::remove_if(finalPoses_.begin(), finalPoses_.end(),
                                     [track](const FinalPose& pose) { return pose.track == track; }),
                      finalPoses_.end());
    flushEvents();
}

void SkeletonAnimation::clearTracks() {
    for (Track& t : tracks_)
        retireAll(t);
    liveTracks_ = 0;
    finalPoses_.clear();
    flushEvents();
}

void SkeletonAnimation::setTimeScale(float scale) {
    // Infinite and NaN scales freeze the animation just as negative ones do.
    timeScale_ = (std::isfinite(scale) && scale > 0) ? scale : 0.0f;
}

// --- Time ---------------------------------------------------------------------------------------------

void SkeletonAnimation::advanceTrack(int track, float delta) {
    Track& t = tracks_[track];
    float remaining = delta;
    // Each pass starts at most one entry; the bound only guards against pathological queues.
    for (int pass = 0; pass < 4096; ++pass) {
        if (!t.current) {
            if (t.queue.empty()) return;
            TrackEntry& head = t.queue.front();
            // With 0.5 to wait and 0.2 remaining, 0.3 is left for the next step. With 0.05 to wait
            // the entry starts now and receives the other 0.15.
            if (head.wait_ > remaining) {
                head.wait_ -= remaining;
                return;
            }
            remaining -= head.wait_;
            head.wait_ = 0;
            t.current = t.queue.pop_front();
            t.current->started_ = true;
            if (!t.queue.empty()) computeDue(*t.current, t.queue.front());
        }
        TrackEntry& cur = *t.current;
        const AnimationData& animation = *cur.animation_;
        const float duration = animation.duration;
        const float step = remaining;
        cur.time_ += remaining;
        remaining = 0;

        if (!cur.loop_) {
            if (cur.completedLoops_ == 0 && cur.time_ >= duration) {
                cur.completedLoops_ = 1;
                events_.push_back({EventKind::Complete, &cur});
            }
        } else {
            // A zero-length loop counts as one completed loop, so it completes once and not on
            // every step. The cap at INT_MAX comes before the cast because converting a larger
            // double to int is undefined.
            const double loops = duration > 0 ? std::floor(static_cast<double>(cur.time_) / duration) : 1.0;
            const int completed = static_cast<int>(std::min(loops, static_cast<double>(INT_MAX)));
            // A step that passes several loop ends adds one event and lets the count jump:
            // duration 1, going from 0.9 to 3.2, moves it from 0 to 3.
            if (completed > cur.completedLoops_) {
                cur.completedLoops_ = completed;
                events_.push_back({EventKind::Complete, &cur});
            }
        }

        if (!t.queue.empty()) {
            TrackEntry& next = t.queue.front();
            if (cur.time_ < next.dueTime_) return;
            // Carry the time past the hand-over into the next entry, but never more than this
            // step: an entry queued after it was already due starts now, from its beginning.
            const float overflow = std::clamp(cur.time_ - next.dueTime_, 0.0f, step);
            // The outgoing entry is posed exactly at the hand-over, so what the next entry does
            // not key comes to rest there and not at the previous frame. A non-looping entry that
            // already applied its end is left out, which keeps changes made since then.
            if (cur.loop_ || !cur.endApplied_)
                finalPoses_.push_back({track, &animation, poseTime(animation, cur.loop_, next.dueTime_)});
            retire(std::move(t.current));
            t.current = t.queue.pop_front();
            t.current->started_ = true;
            if (!t.queue.empty()) computeDue(*t.current, t.queue.front());
            remaining = overflow;
            continue;
        }
        if (!cur.loop_ && cur.time_ >= duration) {
            if (!cur.endApplied_) finalPoses_.push_back({track, &animation, duration});
            // The track is now empty; the recorded final pose still lets applyTracks show the last
            // frame.
            retire(std::move(t.current));
        }
        return;
    }
}

// Bone keys are relative to the set-up pose: a set-up x of 10 with a key of 5 gives 15, and scales
// multiply. Because they start from the set-up values and not from the current state, applying a
// frame twice changes nothing. Slot colours and alpha are absolute.
void SkeletonAnimation::applyAnimation(const AnimationData& animation, float time) {
    const auto& setupBones = model_->data->bones;
    for (const TimelineData& timeline : animation.timelines) {
        const size_t target = static_cast<size_t>(timeline.target);
        if (timeline.type == TimelineType::SlotAttachment) {
            // Attachment keys switch at their time and do nothing before the first one.
            if (time < timeline.keys.front().time) continue;
            const std::string& name = timeline.keys[keyBefore(timeline.keys, time)].attachment;
            SlotState& slot = slots_[target];
            // Comparing addresses is enough, as the keys live in the constant model. A slot with
            // no resolved attachment does not take this shortcut and is looked up again.
            if (slot.keyedName == &name && slot.attachment) continue;
            if (slot.attachmentName != name || !slot.attachment) {
                slot.attachmentName = name;
                resolveAttachment(slot, timeline.target);
            }
            // Must come after resolveAttachment, which clears keyedName.
            slot.keyedName = &name;
            continue;
        }
        float v[4];
        sample(timeline, time, v);
        switch (timeline.type) {
        case TimelineType::BoneTranslate:
            bones_[target].x = setupBones[target].x + v[0];
            bones_[target].y = setupBones[target].y + v[1];
            break;
        case TimelineType::BoneRotate:
            bones_[target].rotation = setupBones[target].rotation + v[0];
            break;
        case TimelineType::BoneScale:
            bones_[target].scaleX = setupBones[target].scaleX * v[0];
            bones_[target].scaleY = setupBones[target].scaleY * v[1];
            break;
        case TimelineType::SlotColor:
            slots_[target].color = ColorF{v[0], v[1], v[2], v[3]};
            break;
        case TimelineType::SlotAlpha:
            slots_[target].color.a = v[0];
            break;
        case TimelineType::SlotAttachment:
            break;
        }
    }
}

void SkeletonAnimation::update(float dt) {
    // Nothing on any track and nothing left to apply or tell: the pose cannot change, and the
    // engine clock need not call again until an animation is set (see noteTrack).
    if (liveTracks_ == 0 && finalPoses_.empty() && events_.empty()) {
        setUpdateDormant(true);
        return;
    }
    if (!model_) return;
    // A bad step counts as zero time, so the current pose is still applied.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    const float delta = dt * timeScale_;
    // Walks the set bits from the lowest: 0b1010 visits track 1, then 3. The loop works on a copy
    // because noteTrack changes liveTracks_ on the way.
    for (uint32_t live = liveTracks_; live != 0; live &= live - 1) {
        const int track = __builtin_ctz(live);
        advanceTrack(track, delta);
        noteTrack(track);
    }
    // The pose is written before listeners run, so what they change in the pose lasts at least
    // until the next step.
    applyTracks();
    if (!events_.empty() || !retired_.empty()) flushEvents();
    // The last entry left (and no listener started another): no call next frame.
    if (liveTracks_ == 0 && finalPoses_.empty() && events_.empty()) setUpdateDormant(true);
}

// This only wakes the node; going dormant is left to update, which also checks that no poses or
// events are pending.
void SkeletonAnimation::noteTrack(int track) {
    const Track& t = tracks_[track];
    const uint32_t bit = 1u << track;
    liveTracks_ = (t.current || !t.queue.empty()) ? (liveTracks_ | bit) : (liveTracks_ & ~bit);
    if (liveTracks_ != 0) setUpdateDormant(false);
}

void SkeletonAnimation::applyTracks() {
    // Tracks in ascending order: the live ones, and those whose last entry left this step.
    uint32_t tracks = liveTracks_;
    for (const FinalPose& pose : finalPoses_)
        tracks |= 1u << pose.track;
    for (; tracks != 0; tracks &= tracks - 1) {
        const int track = __builtin_ctz(tracks);
        // Final poses go first, in the order recorded, so that the track's current entry overrides
        // them where both key the same property.
        for (const FinalPose& pose : finalPoses_)
            if (pose.track == track) applyAnimation(*pose.animation, pose.time);
        const Track& t = tracks_[track];
        if (!t.current) continue;
        TrackEntry& cur = *t.current;
        if (!cur.loop_ && cur.completedLoops_ > 0) {
            // Held at its end while a queued entry waits: applied once, so set-up resets stick.
            if (!cur.endApplied_) applyAnimation(*cur.animation_, cur.animation_->duration);
            cur.endApplied_ = true;
        } else {
            applyAnimation(*cur.animation_, poseTime(*cur.animation_, cur.loop_, cur.time_));
        }
    }
    finalPoses_.clear();
}

// The flag stops a listener's own calls from starting a second flush, which would clear events_
// and free retired entries while the outer loop still uses them. Events added meanwhile land at
// the end of events_ and are reached by that loop.
void SkeletonAnimation::flushEvents() {
    if (dispatching_ || (events_.empty() && retired_.empty())) return;
    dispatching_ = true;
    // Listeners may add events (and entries) while this runs: index, never iterate.
    for (size_t i = 0; i < events_.size() && i < kMaxEventsPerFlush; ++i) {
        // Copied, since a listener may add events and make the vector move its storage. The
        // listeners are copied below for a similar reason: one may replace itself while it runs.
        const Event event = events_[i];
        const bool complete = event.kind == EventKind::Complete;
        if (TrackEntry::Listener own = complete ? event.entry->onComplete_ : event.entry->onEnd_)
            own(event.entry);
        if (TrackEntry::Listener all = complete ? onComplete_ : onEnd_) all(event.entry);
    }
    if (events_.size() > kMaxEventsPerFlush)
        logAt(LogLevel::Warning, "skeleton %s: dropped %zu animation events", file_.c_str(),
              events_.size() - kMaxEventsPerFlush);
    events_.clear();
    // Only now may the retired entries be freed, after the events that point to them are gone.
    retired_.clear();
    dispatching_ = false;
}

// --- Drawing ------------------------------------------------------------------------------------------

void SkeletonAnimation::draw(DrawList& list, const AffineTransform& nodeToWorld, Color4B displayed) {
    if (!model_ || !model_->texture || displayed.a == 0) return;
    worldTransforms(false, worldScratch_);
    // The creation scale sits between the node and the bones, so it enlarges bone offsets and
    // attachment sizes alike, as in computeBounds.
    const AffineTransform base = nodeToWorld.concat(AffineTransform{scale_, 0, 0, scale_, 0, 0});
    const auto& slots = model_->data->slots;
    for (size_t i = 0; i < slots_.size(); ++i) {
        const SlotState& slot = slots_[i];
        const ResolvedAttachment* a = slot.attachment;
        if (!a || !a->hasRegion) continue;
        const ColorF& ac = a->data->color;
        // The three alphas multiply: a displayed 128, a slot at 0.5 and an opaque attachment give
        // about 0.251, stored as 64. Slots that come to zero add no quad.
        const float alpha = displayed.a / 255.0f * slot.color.a * ac.a;
        if (alpha <= 0) continue;
        const AffineTransform m = base.concat(worldScratch_[static_cast<size_t>(slots[i].bone)])
                                      .concat(attachmentTransform(*a->data));
        const float hw = a->data->width / 2, hh = a->data->height / 2;
        Quad quad;
        quad.texture = model_->texture.get();
        const Vec2 bl = m.apply({-hw, -hh}), br = m.apply({hw, -hh}), tl = m.apply({-hw, hh}),
                   tr = m.apply({hw, hh});
        // Corners run bottom-left, bottom-right, top-left, top-right. The bottom pair takes v1 and
        // the top pair v0, so v runs against the skeleton's y axis; swapping them would turn each
        // picture upside down.
        quad.corners[0] = {bl.x, bl.y, a->u0, a->v1};
        quad.corners[1] = {br.x, br.y, a->u1, a->v1};
        quad.corners[2] = {tl.x, tl.y, a->u0, a->v0};
        quad.corners[3] = {tr.x, tr.y, a->u1, a->v0};
        quad.color = Color4B(toByte(displayed.r / 255.0f * slot.color.r * ac.r),
                             toByte(displayed.g / 255.0f * slot.color.g * ac.g),
                             toByte(displayed.b / 255.0f * slot.color.b * ac.b), toByte(alpha));
        // Quads are added in slot order, so the order of the model's slots decides the order in
        // the list.
        list.add(quad);
    }
}

} // namespace engine
