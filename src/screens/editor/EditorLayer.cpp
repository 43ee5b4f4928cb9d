// The editor's scene, its panel, its keys, the play-test, saving and leaving.

#include "screens/editor/EditorLayer.h"

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/io/FileUtils.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "screens/editor/EditorLook.h"
#include "screens/editor/StageNamePad.h"
#include "screens/editor/StageNames.h"
#include "services/DataManager.h"
#include "services/SaveKeys.h"
#include "overlays/TarviAlert.h"
#include "services/NativeCodeLauncher.h"
#include "services/SoundManager.h"
#include "services/Trace.h"
#include "text/Utility.h"

// The frame size divided by the platform's pixel ratio: a frame 1170 wide at ratio 3 gives 390
// points. Without a platform, or with a ratio of zero or less, the ratio counts as 1, so the
// division is always defined.
engine::Size EditorLayer::framePoints() {
    const engine::Director& director = engine::Director::instance();
    const engine::Platform* platform = director.platform();
    const float ratio = platform && platform->pixelRatio() > 0 ? platform->pixelRatio() : 1;
    const engine::Size frame = director.frameSize();
    return engine::Size(frame.width / ratio, frame.height / ratio);
}

// The constructor only keeps the session; the building waits for initialize, which runs once the
// layer is a child of the scene. The tag given here is the one fromScene searches by.
engine::ScenePtr EditorLayer::createScene(const std::shared_ptr<EditorSession>& session) {
    auto scene = engine::Scene::create();
    auto layer = std::make_shared<EditorLayer>(session);
    scene->addChild(layer, 0, kTag);
    scene->setName("editor");  // what the trace calls it
    layer->initialize();
    return scene;
}

// A null scene, a scene with no child under kTag and a child of another type all give nullptr, so
// callers need only one check.
std::shared_ptr<EditorLayer> EditorLayer::fromScene(const engine::ScenePtr& scene) {
    return scene ? std::dynamic_pointer_cast<EditorLayer>(scene->childByTag(kTag)) : nullptr;
}

EditorLayer::EditorLayer(std::shared_ptr<EditorSession> session) : session_(std::move(session)) {}

void EditorLayer::initialize() {
    SoundManager::getInstance()->stopBgm();  // a play-test's music stays behind
    const engine::Director& director = engine::Director::instance();
    // Must come before the builds below, and the touch handlers read it too. The number of panel
    // actions goes in because the panel's columns, and with them the room left for the field,
    // depend on it.
    geometry_ = EditorGeometry::forWindow(director.winSize(), framePoints(), panelActions().size());
    // The first time the editor opens, its tutorial shows (once: the save data keeps that it has).
    if (!DataManager::getInstance()->getBoolData(savekeys::kEditorTutorialSeen)) {
        // Kept as soon as the tutorial starts, not when it ends, so leaving the editor halfway
        // through does not bring it back by itself.
        DataManager::getInstance()->setBoolData(savekeys::kEditorTutorialSeen, true);
        // Set ahead of buildPanel, because a step shows only from the next build on.
        setTutorialStep(0);
    }
    buildField();
    buildPanel();
    drawBalls();
    traceLayout();
    // The session may arrive with unsaved edits, as it does when a play-test returns to a new
    // editor on the same session, so the host is told at once and not only at the next change.
    NativeCodeLauncher::host().setUnsavedWork(session_->isModified());

    engine::EventDispatcher& dispatcher = engine::Director::instance().eventDispatcher();
    engine::TouchListener touch;
    touch.onBegan = [this](engine::Touch& t) { return onTouchBegan(t); };
    touch.onMoved = [this](engine::Touch& t) { onTouchMoved(t); };
    touch.onEnded = [this](engine::Touch& t) { onTouchEnded(t); };
    // A cancelled touch makes no edit: the gesture and the velocity shown are dropped, and drawing
    // again puts a dragged ball back in its cell. A selection made when the touch began stays.
    touch.onCancelled = [this](engine::Touch&) { gesture_ = Gesture::None; dragVelocity_.reset(); drawBalls(); };
    dispatcher.addTouchListener(std::move(touch), *this);
    engine::KeyListener keys;
    keys.onPressed = [this](engine::KeyCode key) { onKeyPressed(key); };
    keys.onReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
    dispatcher.addKeyListener(std::move(keys), *this);
}

void EditorLayer::designSizeChanged(engine::Size from, engine::Size to) {
    Layer::designSizeChanged(from, to);
    // The field and the panel are built again; an alert on the layer stays.
    geometry_ = EditorGeometry::forWindow(to, framePoints(), panelActions().size());
    buildField();
    buildPanel();
    drawBalls();
    traceLayout();
}

// Callers run the session's operation first and pass its result as `made`, so everything read from
// the session here is the state after it. An empty `status` wipes the line left by the action
// before. `what` is also the word the tutorial listens for, so renaming one touches both the trace
// and the tutorial.
void EditorLayer::changed(const char* what, bool made, const std::string& status) {
    Json::Value event;
    event["event"] = "edit";
    event["change"] = what;
    event["made"] = made;
    event["balls"] = Json::UInt64(session_->balls().size());
    event["file"] = session_->path();
    status_ = status;
    // The refusal counts only when the change failed, and a status given by the caller wins over
    // it; the trace gets the refusal's message either way.
    if (const auto& refusal = session_->refusal(); refusal && !made) {
        event["problem"] = refusal->message;
        if (status_.empty()) status_ = editorlook::text("EDITOR_REFUSED", {refusal->message});
    }
    if (!status_.empty()) event["status"] = status_;
    trace::emit(event);
    NativeCodeLauncher::host().setUnsavedWork(session_->isModified());
    // Before buildPanel, so that a step the tutorial moves on to is drawn in the same pass.
    // Refused changes never reach the tutorial.
    if (made) tutorialHeard(what);
    buildPanel();
    drawBalls();
}

void EditorLayer::playTest(std::optional<TrialDrop> drop) {
    // One problem is enough to refuse, and only the first in the list is named in the status.
    if (const std::vector<BallProblem> left = session_->problems(); !left.empty()) {
        changed("play", false, editorlook::text("EDITOR_CANNOT_PLAY", {session_->describe(left.front())}));
        return;
    }
    changed("play", true);
    // The way back holds the session and not this layer, so the edits survive even if the layer is
    // gone by the time the play-test ends.
    std::shared_ptr<EditorSession> session = session_;
    Navigation::toTrial(session_->stage(), drop, [session] { Navigation::toEditor(session); }, keepClearing(session));
}

void EditorLayer::save() {
    std::string error;
    const bool saved = session_->save(error);
    changed("save", saved, saved ? editorlook::text("EDITOR_SAVED", {session_->path()})
                                 : editorlook::text("EDITOR_CANNOT_SAVE", {error}));
}

void EditorLayer::open() {
    auto self = std::static_pointer_cast<EditorLayer>(shared_from_this());
    NativeCodeLauncher::host().pickPlayerFile(
        ".json,.csv", engine::FileUtils::kMaxReadBytes,
        [weak = std::weak_ptr<EditorLayer>(self)](const NativeHost::PickedFile& file) {
            // The player may take any time to pick, and the editor may have gone or stopped
            // running by then; the weak pointer neither keeps the layer alive nor lets a late file
            // act on it.
            if (auto layer = weak.lock(); layer && layer->isRunning()) layer->openPicked(file);
        });
}

void EditorLayer::openPicked(const NativeHost::PickedFile& file) {
    if (!file.error.empty()) {
        changed("open", false, editorlook::text("EDITOR_CANNOT_OPEN", {file.name + ": " + file.error}));
        return;
    }
    std::string error;
    // The file is read into a session of its own before any question is asked, so one that cannot
    // be read leaves the current session untouched and never asks about unsaved changes.
    std::shared_ptr<EditorSession> session = EditorSession::fromText(file.name, file.bytes, error);
    if (!session) {
        // The status line takes only the error's first line. Without a line break, find gives npos
        // and substr keeps the whole text.
        changed("open", false, editorlook::text("EDITOR_CANNOT_OPEN", {error.substr(0, error.find('\n'))}));
        return;
    }
    auto take = [this, session] {
        changed("open", true);
        Navigation::toEditor(session);
    };
    if (!session_->isModified()) {
        take();
        return;
    }
    // The alert is one shared instance, so a question already open is not overwritten; the picked
    // file is then not opened.
    if (TarviAlert::isVisibleAlert()) return;
    auto alert = TarviAlert::getInstance();
    alert->setTitle("");
    alert->setText(editorlook::text("EDITOR_OPEN_UNSAVED", {file.name}), editorlook::text("EDITOR_OPEN"),
                   editorlook::text("EDITOR_STAY"));
    alert->setCallback([take](int tag) {
        if (tag == 1) take();
    });
    alert->showAlert(this);
}

// A ball at px 4, py 3 moved by (0, -1) asks for cell (4, 2). The target is not checked here: the
// session's move decides, and its refusal reaches the status through changed. Without a selection
// nothing happens, not even a trace line.
void EditorLayer::moveBy(int columns, int rows) {
    const std::optional<size_t> selected = session_->selected();
    if (!selected) return;
    const BallDescription& ball = session_->balls()[*selected];
    changed("move", session_->move(ball.px + columns, ball.py + rows));
}

void EditorLayer::undo() { changed("undo", session_->undo()); }

void EditorLayer::redo() { changed("redo", session_->redo()); }

void EditorLayer::deleteBall() { changed("delete", session_->remove()); }

void EditorLayer::chooseSize(int size) { changed("size", session_->setSize(size)); }

// At either end of kSizeRange the clamp gives the same size back, and chooseSize still runs with
// it. Without a selection the step starts from the size the next new ball would get.
void EditorLayer::stepSize(int by) {
    const std::optional<size_t> selected = session_->selected();
    const int now = selected ? session_->balls()[*selected].size : session_->lastSize();
    chooseSize(kSizeRange.clamp(now + by));
}

void EditorLayer::duplicateBall() { changed("duplicate", session_->duplicate()); }

void EditorLayer::mirrorBall() { changed("mirror", session_->mirror()); }

void EditorLayer::clearAll() { changed("clear", session_->clearAll()); }

void EditorLayer::nameStage() {
    engine::Node* scene = parent();
    // The pad hangs on the scene, beside this layer and above it, and its tag is what isNaming
    // looks for. The check here keeps a second pad from being added.
    if (!scene || scene->childByTag(StageNamePad::kTag) || TarviAlert::isVisibleAlert()) return;
    auto self = std::static_pointer_cast<EditorLayer>(shared_from_this());
    scene->addChild(StageNamePad::create(stageName(session_->path()), geometry_.unitsPerPixel,
                                         [weak = std::weak_ptr<EditorLayer>(self)](std::optional<std::string> name) {
                                             auto layer = weak.lock();
                                             // No name given (nullopt) leaves the stage's name as
                                             // it was.
                                             if (layer && name) layer->setName(*name);
                                         }),
                    100, StageNamePad::kTag);
}

bool EditorLayer::isNaming() const { return parent() && parent()->childByTag(StageNamePad::kTag); }

void EditorLayer::setName(const std::string& name) {
    // The name is stored under the file's path and not as an edit of the session, so there is no
    // session result to pass on and the change always counts as made.
    setStageName(session_->path(), name);
    changed("name", true);
}

void EditorLayer::onEnter() {
    Layer::onEnter();
    // Closing the window asks as leaving does, on the play-tests started from
    // here too: the handler stays after this screen has gone.
    engine::Director::instance().setQuitRequestHandler([session = session_] { return askToLeave(session); });
}

// True means wayOut has already run. False means the player has still to answer, or there was no
// scene to ask over; after a question, wayOut runs later from the alert's callback. That callback
// holds the session and wayOut but no layer, so it works from a play-test as well.
bool EditorLayer::askToLeave(const std::shared_ptr<EditorSession>& session, std::function<void()> wayOut) {
    engine::Director& director = engine::Director::instance();
    if (!wayOut) wayOut = [] { engine::Director::instance().end(); };
    if (!session->isModified()) {
        wayOut();
        return true;
    }
    if (TarviAlert::isVisibleAlert()) return false;  // asked already, or another question is open
    engine::Scene* scene = director.runningScene();
    if (!scene) return false;
    auto alert = TarviAlert::getInstance();
    alert->setTitle("");
    alert->setText(editorlook::text("EDITOR_LEAVE_UNSAVED",
                                    {std::filesystem::path(session->path()).filename().string()}),
                   editorlook::text("EDITOR_SAVE"), editorlook::text("EDITOR_STAY"),
                   editorlook::text("EDITOR_DONT_SAVE"));
    alert->setCallback([session, wayOut](int tag) {
        // The right button is "Save" and the left one "Don't save"; any other tag stays. A save
        // that succeeds falls through to the same exit as "Don't save".
        if (tag == TarviAlert::kRightTag) {
            std::string error;
            if (!session->save(error)) {
                // Nothing is lost: the program goes on, and says why (once this alert has gone).
                engine::Director::instance().mainThreadQueue()->post([error] {
                    auto alert = TarviAlert::getInstance();
                    alert->setTitle("");
                    alert->setText(editorlook::text("EDITOR_CANNOT_SAVE", {error}), editorlook::text("EDITOR_OK"));
                    alert->showAlert(engine::Director::instance().runningScene());
                });
                // Returns before the host's unsaved mark is cleared and before wayOut, so a failed
                // save leaves the player where they were.
                return;
            }
        } else if (tag != TarviAlert::kLeftTag) {
            return;  // stay
        }
        NativeCodeLauncher::host().setUnsavedWork(false);  // saved, or the player chose to lose it
        wayOut();
    });
    alert->showAlert(scene);
    return false;
}

void EditorLayer::onKeyPressed(engine::KeyCode key) {
    if (TarviAlert::isVisibleAlert() || isProving() || isNaming()) return;
    // Set only past the guard above, so an Escape pressed under an alert, the proof or the name
    // pad never arms the release that leaves.
    if (key == engine::KeyCode::Back) backPressed_ = true;
    // Digits come ahead of the switch; a negative value means the key is no digit. The digit is
    // itself the size, so 7 asks for size 7.
    if (const int digit = engine::digitOfKey(key); digit >= 0) {
        chooseSize(digit);
        return;
    }
    switch (key) {
        case engine::KeyCode::Delete: deleteBall(); break;
        case engine::KeyCode::Undo: undo(); break;
        case engine::KeyCode::Redo: redo(); break;
        case engine::KeyCode::Save: save(); break;
        case engine::KeyCode::SaveAs: saveAs(); break;
        case engine::KeyCode::Enter: playTest(); break;
        // The arrows move the selected ball one cell; up is towards the field (py counts down).
        case engine::KeyCode::Left: moveBy(-1, 0); break;
        case engine::KeyCode::Right: moveBy(1, 0); break;
        case engine::KeyCode::Up: moveBy(0, -1); break;
        case engine::KeyCode::Down: moveBy(0, 1); break;
        default: break;
    }
}

void EditorLayer::onKeyReleased(engine::KeyCode key) {
    if (key != engine::KeyCode::Back) return;
    // Only an Escape pressed here leaves: not the one that closed an alert.
    const bool pressedHere = backPressed_;
    // Cleared before the guard below, so a press whose release lands under an alert is used up and
    // cannot pair with a later release.
    backPressed_ = false;
    if (!pressedHere || TarviAlert::isVisibleAlert() || isProving() || isNaming()) return;
    leave();
}
