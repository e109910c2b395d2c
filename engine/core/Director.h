#pragma once
// The director: the running scene, the clock and the services of the main loop.
// One instance per process (Director::get()); tests reset it between cases.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ActionManager.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TaskQueue.h"
#include "engine/core/Types.h"

namespace engine {

class DrawList;

/// Drawing-surface attributes asked for before the view exists.
struct SurfaceAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8, multisamplingCount = 0;
};

/// The game's window (or the headless stand-in). Frame size in pixels = points here.
class View {
public:
    View(std::string title, Size frameSize) : title_(std::move(title)), frameSize_(frameSize) {}
    virtual ~View() = default;
    const std::string& getTitle() const { return title_; }
    Size getFrameSize() const { return frameSize_; }
    void setFrameSize(Size size) { frameSize_ = size; }

private:
    std::string title_;
    Size frameSize_;
};

class Director {
public:
    static Director& get();
    /// Drops every scene, node, action, schedule, listener and task: a fresh engine (tests).
    static void reset();

    // Scenes ------------------------------------------------------------------------------
    /// Starts the first scene (or replaces the running one).
    void runWithScene(std::unique_ptr<Scene> scene);
    /// The old scene stops at once (no more of its actions or schedules run) and is destroyed
    /// at the end of this frame; the new one runs from then on.
    void replaceScene(std::unique_ptr<Scene> scene);
    /// The running scene; after replaceScene the new one once the frame ends.
    Scene* getRunningScene() const { return running_.get(); }
    /// Asks the main loop to end; backends stop after the current frame. Thread-safe (the
    /// host's quit answer arrives on its own thread).
    void end() { endRequested_.store(true); }
    bool isEndRequested() const { return endRequested_.load(); }

    // Time --------------------------------------------------------------------------------
    /// One frame: (1) run the task queue, (2) advance actions and schedules by dt seconds,
    /// (3) build the draw list when one is attached, (4) destroy removed nodes and swap scenes.
    void tick(float dt);
    /// Total virtual seconds ticked so far.
    double getTotalTime() const { return totalTime_; }
    uint64_t getFrameCount() const { return frames_; }
    /// When set, each tick asks it for the seconds to advance, given the backend's (a record
    /// played back in a window keeps the recorded frames). Null: the backend's seconds.
    void setClock(float (*clock)(float dt)) { clock_ = clock; }
    /// Inside tick(): its updates, hooks and scene swap are under way.
    bool isTicking() const { return tickDepth_ > 0; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    /// The frame loop: while stopped, backends do not tick.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // View --------------------------------------------------------------------------------
    View* getView() const { return view_.get(); }
    void setView(std::unique_ptr<View> view) { view_ = std::move(view); }
    /// Backends install how a view is made; View creation by the game goes through this.
    using ViewFactory = std::function<std::unique_ptr<View>(const std::string& title, const SurfaceAttributes&)>;
    void setViewFactory(ViewFactory factory) { viewFactory_ = std::move(factory); }
    std::unique_ptr<View> createView(const std::string& title, const SurfaceAttributes& attributes);
    /// Window size in points (the view's frame size; zero before a view exists).
    Size getWinSize() const { return view_ ? view_->getFrameSize() : Size(); }
    Size getVisibleSize() const { return getWinSize(); }
    float getContentScaleFactor() const { return contentScaleFactor_; }
    void setContentScaleFactor(float f) { contentScaleFactor_ = f; }
    int getMaxTextureSize() const { return maxTextureSize_; }
    void setMaxTextureSize(int size) { maxTextureSize_ = size; }

    // Services ----------------------------------------------------------------------------
    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actions_; }
    EventDispatcher& getEventDispatcher() { return events_; }
    /// The one thread-safe object.
    TaskQueue& getTaskQueue() { return tasks_; }

    /// When set, each tick fills this list by visiting the running scene.
    void setDrawList(DrawList* list) { drawList_ = list; }
    /// Visits the running scene into list now.
    void buildDrawList(DrawList& list);

    /// Called at the end of every tick's updates with dt (audio delivers finish events here).
    /// Hooks survive reset(); remove yours with the id returned.
    int addFrameHook(std::function<void(float)> hook);
    void removeFrameHook(int id);

    /// Engine bookkeeping: a removed node waits here until the frame ends.
    void deferDestruction(std::unique_ptr<Node> node);
    /// Destroys removed nodes and swaps in a pending scene now (also done by tick()).
    void finishFrame();

    ~Director();

private:
    Director() = default;
    void stopSceneTree(Node* node);

    std::unique_ptr<Scene> running_;
    std::unique_ptr<Scene> next_;
    std::vector<std::unique_ptr<Node>> graveyard_;
    std::vector<std::unique_ptr<Scene>> oldScenes_;
    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher events_;
    TaskQueue tasks_;
    std::unique_ptr<View> view_;
    ViewFactory viewFactory_;
    std::vector<std::pair<int, std::function<void(float)>>> frameHooks_;
    int nextHookId_ = 1;
    DrawList* drawList_ = nullptr;
    double totalTime_ = 0.0;
    uint64_t frames_ = 0;
    int tickDepth_ = 0;
    float (*clock_)(float) = nullptr;
    double animationInterval_ = 1.0 / 60.0;
    bool displayStats_ = false;
    bool animating_ = true;
    std::atomic<bool> endRequested_{false};
    float contentScaleFactor_ = 1.0f;
    int maxTextureSize_ = 8192;
};

} // namespace engine
