#pragma once
// A node that shows one skeleton file: slots wearing the attachments of the current skin,
// posed by key-framed animations played on numbered tracks.
//
// Tracks. Each track holds at most one current entry and a queue. Tracks apply in ascending
// order, so a higher track wins where two animate the same property. An animation sets only
// what it keys; the rest of the pose stays as it is. A non-looping entry that reaches its end
// applies its end pose once and leaves its track, unless something is queued behind it: then it
// stays current (without applying again) until the queued entry starts. Clearing a track, or
// setting a new animation on it, leaves the pose where it is; reset it with setToSetupPose().
//
// Queueing (addAnimation): with delay > 0 the queued animation starts `delay` seconds (track
// time, so time scale applies) after the entry before it started; with delay <= 0 it starts
// when that entry ends: at its duration, or for a looping entry at the end of the loop in
// progress. On an empty track it starts after `delay` seconds from now (at once when <= 0).
// Time left over in a tick carries into the next entry, so chained durations add up exactly.
//
// Time. The node schedules its own per-frame update, so the engine clock drives it; update(dt)
// may also be called directly (update(0) applies the current pose at once). An animation that
// starts at once shows its first frame at once. Pausing the node pauses the clock-driven updates.
//
// Missing assets never crash: a missing or malformed skeleton file gives an empty node (nothing
// drawn, zero bounds, every call a no-op) and a missing-asset count; a missing skin or
// animation name is counted and ignored.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/skeleton/SkeletonCache.h"

namespace engine {

class SkeletonAnimation;

/// One animation placed on a track. Owned by its SkeletonAnimation; valid while it is on its
/// track (current or queued) and during the listener calls about it. Keep it no longer.
class TrackEntry {
public:
    using Listener = std::function<void(TrackEntry*)>;

    const std::string& getAnimationName() const;
    /// Seconds of the animation at time scale 1.
    float getAnimationDuration() const;
    int getTrackIndex() const { return trackIndex_; }
    bool getLoop() const { return loop_; }
    /// The queue delay it was added with (0 for setAnimation).
    float getDelay() const { return delay_; }
    /// Track seconds since it started (0 while queued).
    float getTrackTime() const { return time_; }
    bool hasStarted() const { return started_; }
    /// Times the animation reached its end: 0 or 1 without looping, the loop count with it.
    int getCompletedLoops() const { return completedLoops_; }

    /// Called each time the animation reaches its end (every loop when looping).
    void setCompleteListener(Listener listener) { onComplete_ = std::move(listener); }
    /// Called once when the entry leaves its track: finished, replaced, cleared, or dropped
    /// from the queue before it started. Not called when the node is destroyed.
    void setEndListener(Listener listener) { onEnd_ = std::move(listener); }

    // Entries come and go with every animation a tile plays: pooled blocks, not the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

private:
    friend class SkeletonAnimation;
    TrackEntry* next_ = nullptr; // the one queued behind it on its track
    const skeleton::AnimationData* animation_ = nullptr;
    int trackIndex_ = 0;
    bool loop_ = false;
    float delay_ = 0;
    float time_ = 0;
    float wait_ = 0;     // queued on an empty track: seconds until it starts
    float dueTime_ = -1; // queued behind a current entry: its track time at which this starts
    bool started_ = false;
    bool endApplied_ = false;
    int completedLoops_ = 0;
    Listener onComplete_;
    Listener onEnd_;
};

class SkeletonAnimation : public Node {
public:
    static constexpr int kMaxTracks = 16;

    SkeletonAnimation();
    ~SkeletonAnimation() override;

    /// A skeleton from a binary skeleton file and an atlas, both found through the FileUtils
    /// search folders, at a scale applied to all its lengths (bounds and content size include
    /// it). Never null: a missing file gives an empty skeleton (see isValid()).
    static std::unique_ptr<SkeletonAnimation>
    createWithBinaryFile(const std::string& skeletonFile, const std::string& atlasFile, float scale = 1.0f);
    /// Drops the shared cache of parsed files (tests). Live skeletons keep what they hold.
    static void purgeCache();

    bool init() override;

    /// False for the empty stand-in of a missing or malformed file.
    bool isValid() const { return model_ != nullptr; }
    const std::string& getSkeletonFile() const { return file_; }

    // --- Skins --------------------------------------------------------------------------------
    /// Wears another skin: every slot shows the new skin's attachment of the name it shows now.
    /// A missing name is reported as a missing asset and the old skin stays. Returns success.
    bool setSkin(const std::string& name);
    /// The current skin's name (empty for an empty skeleton).
    const std::string& getSkinName() const;
    bool hasSkin(const std::string& name) const;
    std::vector<std::string> getSkinNames() const;

    // --- Pose -------------------------------------------------------------------------------------
    void setToSetupPose();
    /// Bones back to their set-up translation, rotation and scale.
    void setBonesToSetupPose();
    /// Slots back to their set-up colour and attachment (through the current skin).
    void setSlotsToSetupPose();
    /// Shows another attachment in a slot (empty = none); false when the slot does not exist.
    bool setAttachment(const std::string& slot, const std::string& attachment);
    /// The attachment name a slot shows now (empty when none or no such slot).
    std::string getAttachmentName(const std::string& slot) const;
    /// Current colour of a slot (animations and set-up resets overwrite it). RGB only, or RGBA.
    bool setSlotColor(const std::string& slot, Color3B color);
    bool setSlotColor(const std::string& slot, Color4B color);
    Color4B getSlotColor(const std::string& slot) const;

    struct BonePose {
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    };
    /// The current local pose of a bone (units before the creation scale); false if no such bone.
    bool getBonePose(const std::string& bone, BonePose& out) const;

    // --- Animations ----------------------------------------------------------------------------
    bool hasAnimation(const std::string& name) const;
    std::vector<std::string> getAnimationNames() const;
    /// Seconds of a named animation, or -1 when there is none.
    float getAnimationDuration(const std::string& name) const;
    /// Replaces whatever the track holds (current and queue) with the animation, starting now.
    /// Null when the name is missing (reported; the track is left alone), the track is out of
    /// range 0..kMaxTracks-1, or an end listener of the replaced entry replaced the new one too.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    /// Queues the animation on the track (see the rules at the top of this file).
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0.0f);
    /// The current entry of a track, or null.
    TrackEntry* getCurrent(int track) const;
    /// Name of the current entry's animation, or empty.
    const std::string& getCurrentAnimationName(int track) const;
    /// True while the track's current entry is looping or has not reached its end.
    bool isAnimationPlaying(int track) const;
    void clearTracks();
    void clearTrack(int track);
    /// Multiplies every time step (1 = normal, 0 = frozen; negative values count as 0).
    void setTimeScale(float scale);
    float getTimeScale() const { return timeScale_; }

    /// Called for every entry's complete and end events, after the entry's own listener.
    void setCompleteListener(TrackEntry::Listener listener) { onComplete_ = std::move(listener); }
    void setEndListener(TrackEntry::Listener listener) { onEnd_ = std::move(listener); }

    /// Advances every track by dt seconds (times the time scale) and applies the pose.
    void update(float dt) override;

    // --- Geometry and drawing ----------------------------------------------------------------------
    /// The set-up pose bounds of the attachments the slots show at set-up through the current
    /// skin, in node space (may start left of or below the origin). Zero for an empty skeleton.
    Rect getLocalBounds() const { return localBounds_; }
    /// Those bounds under the node's transform, in the parent's space.
    Rect getBoundingBox() const override;
    void draw(DrawList& list, const AffineTransform& nodeToWorld, Color4B displayed) override;
    void onEnter() override;

private:
    // The entries waiting on a track, linked through the entries (no storage of its own).
    class EntryQueue {
    public:
        EntryQueue() = default;
        EntryQueue(const EntryQueue&) = delete;
        EntryQueue& operator=(const EntryQueue&) = delete;
        ~EntryQueue();
        bool empty() const { return head_ == nullptr; }
        TrackEntry& front() const { return *head_; }
        void push_back(std::unique_ptr<TrackEntry> entry);
        std::unique_ptr<TrackEntry> pop_front();

    private:
        TrackEntry* head_ = nullptr;
        TrackEntry* tail_ = nullptr;
    };
    struct Track {
        std::unique_ptr<TrackEntry> current;
        EntryQueue queue;
    };
    // The pose of an entry that left its track during this step, applied before the track's
    // current entry.
    struct FinalPose {
        int track;
        const skeleton::AnimationData* animation;
        float time;
    };
    struct BoneState {
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    };
    struct SlotState {
        skeleton::ColorF color;
        std::string attachmentName;
        const skeleton::ResolvedAttachment* attachment = nullptr;
        // The attachment key that set attachmentName last (null once anything else set it): a
        // looping attachment timeline need not compare the same name every frame.
        const std::string* keyedName = nullptr;
    };
    enum class EventKind { Complete, End };
    struct Event {
        EventKind kind;
        TrackEntry* entry;
    };

    void load(const std::string& skeletonFile, const std::string& atlasFile, float scale);
    int findSlot(const std::string& name) const;
    void resolveAttachment(SlotState& slot, int slotIndex);
    void computeBounds();
    std::unique_ptr<TrackEntry> makeEntry(int track, const std::string& name, bool loop, float delay);
    void retire(std::unique_ptr<TrackEntry> entry);
    void computeDue(const TrackEntry& current, TrackEntry& next) const;
    void advanceTrack(int track, float delta);
    void retireAll(Track& track);
    void applyAnimation(const skeleton::AnimationData& animation, float time);
    void applyTracks();
    // Keeps liveTracks_ in step with what the track holds; call after changing it.
    void noteTrack(int track);
    void worldTransforms(bool setupPose, std::vector<AffineTransform>& out) const;
    void flushEvents();

    std::string file_;
    std::shared_ptr<const skeleton::SkeletonModel> model_;
    float scale_ = 1.0f;
    int skin_ = -1;
    std::vector<BoneState> bones_;
    std::vector<SlotState> slots_;
    Track tracks_[kMaxTracks];
    // Bit t set while track t holds a current or queued entry: most skeletons of a scene play
    // nothing most of the time, and a frame should cost them nothing.
    uint32_t liveTracks_ = 0;
    float timeScale_ = 1.0f;
    Rect localBounds_;

    TrackEntry::Listener onComplete_;
    TrackEntry::Listener onEnd_;
    std::vector<FinalPose> finalPoses_;
    std::vector<Event> events_;
    std::vector<std::unique_ptr<TrackEntry>> retired_;
    bool dispatching_ = false;
    mutable std::vector<AffineTransform> worldScratch_;
};

} // namespace engine
