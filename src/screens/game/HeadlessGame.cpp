#include "screens/game/HeadlessGame.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/event/Events.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefaults.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "screens/game/BallTrails.h"
#include "screens/game/GameTutorialLayer.h"

namespace fs = std::filesystem;

namespace {

/// Where the throwaway folder goes: TMPDIR when it is set, else the memory file
/// system when there is one (the save data is rewritten at every size choice,
/// and a disk file system makes each replacement wait for its data), else the
/// system's temporary folder.
fs::path tempBase() {
    if (const char* dir = std::getenv("TMPDIR"); dir && *dir) return dir;
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
    fs::path system = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : system;
}

std::string makeTempRoot() {
    const fs::path base = tempBase();
    std::string pattern = (base / "pomu-game-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return (base / "pomu-game").string();
    return pattern;
}

}  // namespace

HeadlessGame::HeadlessGame(HeadlessGameOptions options) : options_(std::move(options)) {
    root_ = makeTempRoot();
    writable_ = root_ + "/save/";
    stageDir_ = root_ + "/stages/";
    std::error_code ec;
    fs::create_directories(stageDir_ + "data", ec);
    engine::setLogToStderr(options_.logToStderr);
    BallTrails::keepWithoutDrawing(options_.keepTrails);
    // The save data lives in a temporary folder: no need to wait for the disk.
    engine::FileUtils::setDurableWrites(false);
    auto& files = engine::FileUtils::instance();
    std::string resources = options_.resourceDir;
    if (!resources.empty() && resources.back() != '/') resources += '/';
    files.setSearchPaths({stageDir_, resources});
    files.setWritablePath(writable_);
}

HeadlessGame::~HeadlessGame() {
    engine::Director::reset();
    engine::UserDefaults::reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
    engine::setLogToStderr(true);
    engine::FileUtils::setDurableWrites(true);
    BallTrails::keepWithoutDrawing(false);
}

std::string HeadlessGame::levelPath(int stage) const {
    char name[32];
    std::snprintf(name, sizeof name, "data/lvl%d.csv", stage);
    return stageDir_ + name;
}

void HeadlessGame::setLevelText(int stage, const std::string& text) {
    engine::FileUtils::writeFileAtomic(levelPath(stage), text);
}

void HeadlessGame::removeLevelText(int stage) {
    std::error_code ec;
    fs::remove(levelPath(stage), ec);
}

void HeadlessGame::startDirector() {
    engine::Director::reset();  // the old platform gives the clock back
    engine::HeadlessPlatformOptions platformOptions;
    platformOptions.frame = options_.frame;
    platformOptions.render = options_.render;
    auto& director = engine::Director::instance();
    director.setPlatform(engine::createHeadlessPlatform(platformOptions));  // installs its virtual clock
    const engine::Size frame = options_.frame;
    director.setDesignResolution(engine::Size(640, frame.height * 640 / frame.width),
                                 engine::ResolutionPolicy::ExactFit);
    director.setAnimationInterval(1.0 / 60.0);
}

void HeadlessGame::freshSaveData() {
    std::error_code ec;
    fs::remove_all(writable_, ec);
    fs::create_directories(writable_, ec);
    engine::UserDefaults::reset();
}

std::shared_ptr<GameLayer> HeadlessGame::open(bool tutorial, const std::function<void(GameLayer&)>& enter) {
    startDirector();
    freshSaveData();
    auto scene = tutorial ? GameTutorialLayer::createScene() : GameLayer::createScene();
    auto layer = GameLayer::fromScene(scene);
    enter(*layer);
    // An entry that failed at once (a document that cannot be played) has put
    // up the menu already: that stays.
    engine::Director& director = engine::Director::instance();
    if (!director.runningScene()) director.runWithScene(scene);
    frames_ = 0;
    return layer;
}

std::shared_ptr<GameLayer> HeadlessGame::openStage(int stage) {
    return open(stage <= 4, [stage](GameLayer& layer) { layer.initWithLevel(stage); });
}

std::shared_ptr<GameLayer> HeadlessGame::openDocument(int n, const std::string& document) {
    return open(false, [&](GameLayer& layer) { layer.initWithDocument(n, document); });
}

std::shared_ptr<GameLayer> HeadlessGame::openAdditional(int n) {
    return open(false, [n](GameLayer& layer) { layer.initWithAdditional(n); });
}

std::shared_ptr<GameLayer> HeadlessGame::layer() const {
    return GameLayer::fromScene(engine::Director::instance().runningSceneRef());
}

bool HeadlessGame::chooseSize(int tag) {
    auto game = layer();
    engine::MenuItem* button = game ? game->sizeButton(tag) : nullptr;
    if (!button || !button->isEnabled()) return false;
    button->activate();
    return true;
}

engine::Size HeadlessGame::winSize() const { return engine::Director::instance().winSize(); }

void HeadlessGame::touch(engine::TouchPhase phase, engine::Vec2 windowPoint, int id) {
    engine::Director::instance().eventDispatcher().dispatchTouch(phase, id, windowPoint);
}

void HeadlessGame::press(float x, int id) {
    touch(engine::TouchPhase::Began, engine::Vec2(GameLayer::windowX(x), winSize().height / 2), id);
}

void HeadlessGame::move(float x, int id) {
    touch(engine::TouchPhase::Moved, engine::Vec2(GameLayer::windowX(x), winSize().height / 2), id);
}

void HeadlessGame::lift(float x, int id) {
    touch(engine::TouchPhase::Ended, engine::Vec2(GameLayer::windowX(x), winSize().height / 2), id);
}

void HeadlessGame::pressBack() { engine::Director::instance().eventDispatcher().dispatchKey(engine::KeyCode::Back, true); }

void HeadlessGame::step(int frames) {
    auto& director = engine::Director::instance();
    for (int i = 0; i < frames; ++i) {
        director.stepFrame();
        // As under run(): the virtual clock moves one frame, so wall-clock time
        // (energy stamps, the share offer's wait) passes with the game.
        if (engine::Platform* platform = director.platform()) platform->waitForNextFrame(director.animationInterval());
        ++frames_;
    }
}
