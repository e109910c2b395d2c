/*
 * Owns the running scene and the main loop's services, and advances them one frame per tick. A
 * replacement scene waits in next_ until finishFrame swaps it in, and the displaced one goes to
 * oldScenes_. Nodes passed to deferDestruction wait in graveyard_ for the same moment, so an
 * update can drop its own node or scene without it being destroyed while its code still runs.
 */
#include "engine/core/Director.h"

#include "engine/core/DrawList.h"

namespace engine {

Director& Director::get() {
    static Director instance;
    return instance;
}

// Members are destroyed in reverse order of declaration, and the managers are declared after the
// scenes, so without these explicit calls the managers would go first.
Director::~Director() {
    // Scenes first: their nodes unregister from the managers below while those still exist.
    next_.reset();
    running_.reset();
    oldScenes_.clear();
    graveyard_.clear();
}

void Director::reset() {
    Director& d = get();
    d.next_.reset();
    d.running_.reset();
    d.oldScenes_.clear();
    d.graveyard_.clear();
    // Replaced only once the scenes and nodes are gone, as in the destructor. The view factory,
    // frame hooks, hook id counter and maxTextureSize_ keep their values.
    d.actions_ = ActionManager();
    d.scheduler_ = Scheduler();
    d.events_.clear();
    d.tasks_.clear();
    d.view_.reset();
    d.drawList_ = nullptr;
    d.totalTime_ = 0.0;
    d.frames_ = 0;
    d.tickDepth_ = 0;
    d.clock_ = nullptr;
    d.animationInterval_ = 1.0 / 60.0;
    d.displayStats_ = false;
    d.animating_ = true;
    d.endRequested_.store(false);
    d.contentScaleFactor_ = 1.0f;
}

void Director::runWithScene(std::unique_ptr<Scene> scene) {
    if (!scene) return;
    if (running_) {
        replaceScene(std::move(scene));
        return;
    }
    running_ = std::move(scene);
    running_->onEnter();
}

void Director::replaceScene(std::unique_ptr<Scene> scene) {
    if (!scene) return;
    if (!running_) {
        runWithScene(std::move(scene));
        return;
    }
    // Nothing of the old scene may run from here on, even later in this same frame.
    running_->cleanupSubtree();
    // A second replacement in one frame: with A running and B pending, asking for C retires B
    // without its onEnter ever being called here.
    if (next_) {
        next_->cleanupSubtree();
        oldScenes_.push_back(std::move(next_));
    }
    next_ = std::move(scene);
}

std::unique_ptr<View> Director::createView(const std::string& title, const SurfaceAttributes& attributes) {
    if (viewFactory_) return viewFactory_(title, attributes);
    return std::make_unique<View>(title, Size(1080, 1920));
}

int Director::addFrameHook(std::function<void(float)> hook) {
    int id = nextHookId_++;
    frameHooks_.emplace_back(id, std::move(hook));
    return id;
}

void Director::removeFrameHook(int id) {
    for (auto it = frameHooks_.begin(); it != frameHooks_.end(); ++it) {
        if (it->first == id) {
            frameHooks_.erase(it);
            return;
        }
    }
}

void Director::tick(float dt) {
    if (clock_) dt = clock_(dt);
    // Clamped after the clock, so its answer cannot move time backwards either.
    if (dt < 0.0f) dt = 0.0f;
    ++tickDepth_;
    tasks_.runPending();
    totalTime_ += dt;
    ++frames_;
    actions_.update(dt);
    scheduler_.update(dt);
    for (size_t i = 0; i < frameHooks_.size(); ++i) frameHooks_[i].second(dt);
    // Drawn before the swap, so a frame that called replaceScene still shows the old scene.
    if (drawList_) buildDrawList(*drawList_);
    finishFrame();
    --tickDepth_;
}

void Director::buildDrawList(DrawList& list) {
    list.clear();
    if (running_) running_->visit(list, AffineTransform::identity(), 255, Color3B::white());
}

void Director::deferDestruction(std::unique_ptr<Node> node) {
    if (node) graveyard_.push_back(std::move(node));
}

void Director::finishFrame() {
    // next_ is set only while a scene is running, so running_ is not null here. A replaceScene
    // made from onEnter waits for the next finishFrame.
    if (next_) {
        running_->onExit();
        oldScenes_.push_back(std::move(running_));
        running_ = std::move(next_);
        running_->onEnter();
    }
    // Destroying may remove further nodes (a destructor detaching a child): loop until quiet.
    while (!graveyard_.empty() || !oldScenes_.empty()) {
        // Swapped into locals so that a destructor calling deferDestruction appends to the emptied
        // member, not to the vector being cleared.
        std::vector<std::unique_ptr<Node>> nodes;
        nodes.swap(graveyard_);
        std::vector<std::unique_ptr<Scene>> scenes;
        scenes.swap(oldScenes_);
        nodes.clear();
        scenes.clear();
    }
}

} // namespace engine
