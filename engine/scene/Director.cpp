// The director: scenes, the design resolution and the frame loop.

#include "engine/scene/Director.h"

#include "engine/base/Log.h"
#include "engine/event/Events.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Canvas.h"
#include "engine/scene/FrameStamp.h"

namespace engine {

namespace {

struct DirectorSlot {
    std::unique_ptr<Director> director;
    Director* live = nullptr;  // cleared as soon as the director starts to go
};

DirectorSlot& slot() {
    thread_local DirectorSlot s;
    return s;
}

/// The nodes of the tree that a frame ticks, in scene order (parents before
/// children, children in drawing order): those with timers or actions now,
/// outside frozen subtrees. Whatever a tick starts waits for the next frame
/// anyway, so a node without any cannot have one that runs in this frame.
void collectTickable(const NodePtr& node, std::vector<NodePtr>& out) {
    if (node->isFrozen()) return;
    if (node->hasScheduledWork()) out.push_back(node);
    for (const NodePtr& child : node->children()) collectTickable(child, out);
}

/// Tells `node` and its subtree, parents first, that the design size changed.
/// The children are taken after the parent has laid itself out again, so
/// nodes it made for the new size hear nothing more.
void tellDesignSizeChanged(const NodePtr& node, Size from, Size to) {
    node->designSizeChanged(from, to);
    const std::vector<NodePtr> children = node->children();
    for (const NodePtr& child : children) tellDesignSizeChanged(child, from, to);
}

}  // namespace

framestamp::State& framestamp::state() {
    thread_local State s;
    return s;
}

bool Director::isInFrame() const { return framestamp::state().inFrame; }

void MainThreadQueue::post(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(std::move(fn));
}

void MainThreadQueue::drain() {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ready.swap(pending_);
    }
    // Functions posted while these run wait for the next drain.
    for (auto& fn : ready) fn();
}

Director& Director::instance() {
    DirectorSlot& s = slot();
    if (!s.director) {
        s.director.reset(new Director());
        s.live = s.director.get();
    }
    return *s.director;
}

Director* Director::instanceIfAny() { return slot().live; }

void Director::reset() { slot().director.reset(); }

Director::Director() : dispatcher_(std::make_unique<EventDispatcher>()) {}

Director::~Director() {
    DirectorSlot& s = slot();
    if (s.live == this) s.live = nullptr;
    next_.reset();
    if (ScenePtr scene = std::move(running_)) {
        if (scene->isRunning()) scene->onExit();
        scene->cleanup();
    }
}

void Director::setPlatform(std::unique_ptr<Platform> platform) {
    platform_ = std::move(platform);
    if (platform_) platform_->setDesignSize(design_);
}

Size Director::frameSize() const { return platform_ ? platform_->frameSize() : design_; }

float Director::minimumTouchSize() const {
    const Size frame = frameSize();
    return frame.width > 0 ? minimumTouchPixels_ * design_.width / frame.width : 0;
}

void Director::setDesignResolution(Size design, ResolutionPolicy) {
    if (!(design.width > 0 && design.height > 0)) {
        logLine("Director: design size %gx%g ignored", design.width, design.height);
        return;
    }
    design_ = design;
    if (platform_) platform_->setDesignSize(design_);
}

Vec2 Director::frameToDesign(Vec2 pixel) const {
    Size frame = frameSize();
    if (!(frame.width > 0 && frame.height > 0)) return pixel;
    return {pixel.x * design_.width / frame.width, (frame.height - pixel.y) * design_.height / frame.height};
}

void Director::followFrame(Size frame) {
    if (!(frame.width > 0 && frame.height > 0)) return;
    const Size from = design_;
    setDesignResolution({design_.width, frame.height * design_.width / frame.width}, ResolutionPolicy::ExactFit);
    if (design_ == from) return;
    for (const ScenePtr& scene : {running_, next_})
        if (scene) tellDesignSizeChanged(scene, from, design_);
}

void Director::runWithScene(ScenePtr scene) {
    if (!scene) {
        logLine("Director: no scene to run");
        return;
    }
    if (running_) {
        replaceScene(std::move(scene));
        return;
    }
    running_ = std::move(scene);
    running_->onEnter();
}

void Director::replaceScene(ScenePtr scene) {
    if (!scene) {
        logLine("Director: no scene to replace the running one with");
        return;
    }
    if (!running_) {
        runWithScene(std::move(scene));
        return;
    }
    next_ = std::move(scene);
}

void Director::swapScene() {
    ScenePtr old = std::move(running_);
    running_ = std::move(next_);
    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    running_->onEnter();
}

EventDispatcher& Director::eventDispatcher() { return *dispatcher_; }

void Director::drawFrame(Canvas& canvas) {
    drawing_.restart(canvas.pixelSize(), design_);
    drawing_.clear(Color4{0, 0, 0, 255});
    if (running_) running_->visit(drawing_, Affine::identity());
    if (platform_->showsLastFrame() && drawing_ == shown_) return;
    drawing_.replay(canvas);
    platform_->present();
    ++presented_;
    // The record keeps its memory for the frame after next.
    std::swap(shown_, drawing_);
}

int Director::run() {
    if (!platform_) {
        logLine("Director: run() needs a platform");
        return 1;
    }
    platform_->runFrameLoop({[this] {
                                 stepFrame();
                                 return !ended_;
                             },
                             [this] { return interval_; }});
    return 0;
}

void Director::stepFrame() {
    framestamp::State& stamp = framestamp::state();
    ++stamp.framesStarted;
    stamp.inFrame = true;

    if (frameHook_) frameHook_(frames_);
    mainQueue_->drain();
    if (platform_) {
        for (const InputEvent& event : platform_->pollEvents()) {
            switch (event.kind) {
                case InputEvent::Kind::Touch:
                    dispatcher_->dispatchTouch(event.phase, event.touchId, event.location);
                    break;
                case InputEvent::Kind::Key:
                    dispatcher_->dispatchKey(event.key, event.released);
                    break;
                case InputEvent::Kind::Background:
                    if (Application* app = Application::current()) app->applicationDidEnterBackground();
                    break;
                case InputEvent::Kind::Foreground:
                    if (Application* app = Application::current()) app->applicationWillEnterForeground();
                    break;
                case InputEvent::Kind::Quit:
                    if (!quitHandler_ || quitHandler_()) end();
                    break;
                case InputEvent::Kind::Resize:
                    followFrame(event.frame);
                    break;
                case InputEvent::Kind::Wheel:
                    dispatcher_->dispatchWheel(event.wheelLines);
                    break;
                case InputEvent::Kind::Text:
                    dispatcher_->dispatchText(event.text);
                    break;
            }
        }
    }

    if (animating_ && running_) {
        ScenePtr scene = running_;
        // The list is kept between frames for its capacity; emptied after the
        // ticks so it holds no node alive.
        std::vector<NodePtr>& nodes = tickList_;
        collectTickable(scene, nodes);
        const float dt = static_cast<float>(interval_);
        for (const NodePtr& node : nodes)
            if (node->isRunning()) node->tick(dt);
        nodes.clear();
        if (PhysicsWorld* world = scene->physicsWorld()) world->step(dt);
    }

    if (next_) swapScene();

    if (animating_ && platform_)
        if (Canvas* canvas = platform_->canvas()) drawFrame(*canvas);

    stamp.inFrame = false;
    ++frames_;
}

void Director::setTextInput(bool on) {
    if (platform_) platform_->setTextInput(on);
}

void Director::setWindowTitle(const std::string& title) {
    if (platform_) platform_->setWindowTitle(title);
}

}  // namespace engine
