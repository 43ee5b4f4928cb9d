/*
 * Builds each screen's scene and swaps it in for the running one. Most moves hand a scene-building
 * function to replaceWhenHere, which runs it at once or after the outstanding files arrive, so
 * those functions own copies of all they use. The player's-stage and daily routes build their
 * scene and replace the running one directly. Routes that must first fetch a stage show the
 * loading overlay, take it down when the answer comes, and then either start the game or hand a
 * message key to the caller's failure function. What a game does at its end or on leaving is
 * passed in as callbacks, so the game screen needs no knowledge of where it was opened from.
 */
#include "navigation/Navigation.h"

#include "engine/base/Log.h"
#include "engine/io/ArrivingFiles.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "overlays/TarviAlert.h"
#include "overlays/TarviLoading.h"
#include "play/Progress.h"
#include "screens/editor/EditorLayer.h"
#include "screens/editor/EditorSession.h"
#include "screens/game/GameLayer.h"
#include "screens/daily/DailyLayer.h"
#include "screens/find/FindLayer.h"
#include "screens/history/HistoryLayer.h"
#include "solving/AttemptDropPlayers.h"
#include "screens/game/GameTutorialLayer.h"
#include "screens/make/MakeLayer.h"
#include "screens/menu/MenuLayer.h"
#include "screens/players/PlayersLayer.h"
#include "screens/settings/SettingsLayer.h"
#include "screens/stages/StageLayer.h"
#include "screens/title/TopLayer.h"
#include "services/DailyChallenge.h"
#include "services/PlayHistory.h"
#include "services/PlayerStages.h"
#include "services/ReplayStages.h"
#include "services/SoundManager.h"
#include "text/Utility.h"

namespace {

/// Replaces the running scene with the one `make` builds, once the program's
/// files are all there (a page fetches the later screens' pictures and the
/// music after its first screen): until then the loading overlay shows over
/// the running scene.
void replaceWhenHere(std::function<engine::ScenePtr()> make) {
    // With everything here, `make` runs inside this call and the scene is replaced before it
    // returns; otherwise the call returns with the old scene still running. Callers must not count
    // on either.
    if (engine::arriving::allHere()) {
        engine::Director::instance().replaceScene(make());
        return;
    }
    engine::logLine("the next screen waits for the files still coming");
    if (engine::Scene* running = engine::Director::instance().runningScene())
        TarviLoading::getInstance()->showLoadingWithCallback(running, {});
    // `make` is moved into the waiting function, which runs after the caller has returned, so a
    // reference to a caller's local in it would dangle. The overlay comes down before the scene it
    // was laid over is replaced.
    engine::arriving::whenAllHere([make = std::move(make)] {
        TarviLoading::getInstance()->removeLoading();
        engine::Director::instance().replaceScene(make());
    });
}

}  // namespace

engine::ScenePtr Navigation::firstScene(int stage) {
    return stage > 0 ? createGameScene(stage) : TopLayer::createScene();
}

// The scene is created first, and the stage is then loaded into the game layer found inside it.
// Numbers below 1 are caught by the first test and go to the tutorial, so neither later branch
// sees them. By the header's numbering, stage 4 takes the first branch, 50 the second, and 53 the
// third as additional stage 3.
engine::ScenePtr Navigation::createGameScene(int stage) {
    engine::ScenePtr scene;
    if (progress::isTutorial(stage) || stage < 1) {
        scene = GameTutorialLayer::createScene();
        GameLayer::fromScene(scene)->initWithLevel(stage);
    } else if (progress::isBuiltin(stage)) {
        scene = GameLayer::createScene();
        GameLayer::fromScene(scene)->initWithLevel(stage);
    } else {
        scene = GameLayer::createScene();
        GameLayer::fromScene(scene)->initWithAdditional(progress::additionalNumber(stage));
    }
    return scene;
}

void Navigation::toStage(int stage) {
    replaceWhenHere([stage] { return createGameScene(stage); });
}

void Navigation::toMenu() { replaceWhenHere(MenuLayer::createScene); }

void Navigation::toSettings() { replaceWhenHere(SettingsLayer::createScene); }

void Navigation::toFreshStart() { replaceWhenHere(TopLayer::createScene); }

// Does nothing unless a menu is the running scene. The check is scheduled on that menu and holds
// it only weakly, since a strong pointer kept in the menu's own schedule would keep the menu
// alive.
void Navigation::showHandOver() {
    std::shared_ptr<MenuLayer> menu = MenuLayer::fromScene(engine::Director::instance().runningSceneRef());
    if (!menu) return;
    std::weak_ptr<MenuLayer> weak = menu;
    menu->schedule("showHandOver", [weak](float) {
        std::shared_ptr<MenuLayer> shown = weak.lock();
        // Returning early leaves the check scheduled, so it is tried again on its next call until
        // nothing stands in the way.
        if (!shown || TarviAlert::isVisibleAlert()) return;
        auto* page = dynamic_cast<StageLayer*>(shown->childByTag(MenuLayer::kStagePageTag).get());
        if (page && page->levelToStart() != 0) return;  // on its way to a game
        // Unscheduled before the move, because toMenu may only queue the new menu while files are
        // coming; the old one would keep running and ask for another menu at every call.
        shown->unschedule("showHandOver");
        toMenu();
    });
}

void Navigation::toMenu(const std::string& message, const std::string& caption) {
    replaceWhenHere([message, caption] {
        auto scene = MenuLayer::createScene();
        // The text is set while the new menu is not yet the running scene.
        if (auto menu = MenuLayer::fromScene(scene)) menu->setText(message, caption);
        return scene;
    });
}

namespace {

/// Replaces the running scene with the game screen playing `stage` on `trial`.
void showTrial(const StageSource& stage, GameTrial trial) {
    replaceWhenHere([stage, trial = std::move(trial)] {
        // The tutorial is chosen by the number the source is played as, not by the kind of source.
        const bool tutorial = progress::isTutorial(playedStageNumber(stage));
        auto scene = tutorial ? GameTutorialLayer::createScene() : GameLayer::createScene();
        GameLayer::fromScene(scene)->initWithTrial(stage, trial);
        return scene;
    });
}

}  // namespace

void Navigation::toTrial(const StageSource& stage, std::optional<TrialDrop> drop, std::function<void()> back,
                         std::function<void(bool, std::optional<TrialDrop>)> ended) {
    // The values are matched to GameTrial's members by position, so a change in the order of its
    // members must be carried over here.
    showTrial(stage, GameTrial{drop, std::move(back), std::nullopt, std::move(ended), {}, ""});
}

DropPlayerFactory Navigation::trialDropPlayers(const StageSource& stage) {
    return attemptDropPlayers(stage, "");  // a level text or a document needs no packed file
}

std::shared_ptr<EditorSession> Navigation::openEditor(const std::string& path, std::string& error) {
    return EditorSession::open(path, error);
}

std::shared_ptr<EditorSession> Navigation::openEditorOnText(const std::string& name, const std::string& text,
                                                            std::string& error) {
    return EditorSession::fromText(name, text, error);
}

engine::ScenePtr Navigation::createEditorScene(const std::shared_ptr<EditorSession>& session) {
    return EditorLayer::createScene(session);
}

void Navigation::toEditor(const std::shared_ptr<EditorSession>& session) {
    replaceWhenHere([session] { return createEditorScene(session); });
}

void Navigation::toMadeStage(const std::string& id, const std::string& document) {
    const std::string path = engine::FileUtils::instance().writablePath() + "stage-" + (id.empty() ? "new" : id) + ".json";
    std::string error;
    // With an empty id the draft is read from its file and `document` is ignored. With an id the
    // contents come from `document`, and the path only names the stage: id "abc" gives
    // "stage-abc.json".
    std::shared_ptr<EditorSession> session =
        id.empty() ? EditorSession::open(path, error) : EditorSession::fromText(path, document, error);
    if (!session) {
        // A draft that is no stage any more is kept as it is; the menu says why.
        engine::logLine("the editor cannot open %s: %s", path.c_str(), error.c_str());
        toMenu(Utility::getLocalizedString("CANNOT_EDIT"), "OK");
        return;
    }
    // The way out captures nothing; holding the session here would make the session own itself.
    session->setWayOut([] {
        engine::Director::instance().setQuitRequestHandler({});  // the window closes the program again
        toMenu();
    });
    toEditor(session);
}

void Navigation::toPlayerStage(const std::string& id, const std::string& document) {
    auto scene = GameLayer::createScene();
    PlayerStagePlay play{id, [id](bool cleared, std::optional<TrialDrop> drop) {
                             std::optional<ServiceDrop> clear;
                             // Only a cleared attempt passes its drop on; a failed one is recorded
                             // without it, even if a drop was made.
                             if (cleared && drop) clear = ServiceDrop{drop->sizeTag, drop->x, drop->at};
                             PlayerStages::recordAttempt(id, cleared, clear);
                         }};
    GameLayer::fromScene(scene)->initWithPlayerStage(document, std::move(play));
    engine::Director::instance().replaceScene(scene);
}

// A call refused because another opening is under way returns silently: `failed` is not called for
// it.
void Navigation::openPlayerStage(const std::string& id, engine::Node* loadingHost,
                                 std::function<void(const std::string&)> failed) {
    thread_local bool opening = false;  // a second tap while the first is on its way does nothing
    if (opening) return;
    opening = true;
    if (loadingHost) TarviLoading::getInstance()->showLoadingWithCallback(loadingHost, nullptr);
    PlayerStages::open(id, [id, failed = std::move(failed)](PlayerStages::Opened opened) {
        // Cleared before anything else, so that `failed` may itself open a stage. The flag is per
        // thread, so this callback has to run on the thread that made the call.
        opening = false;
        TarviLoading::getInstance()->removeLoading();
        if (opened.document) {
            toPlayerStage(id, *opened.document);
        } else if (failed) {
            // Any reason other than NotFound is shown as the service being unreachable.
            failed(opened.why == ServiceReply::Kind::NotFound ? "STAGE_NOT_FOUND" : "SERVICE_UNREACHABLE");
        }
    });
}

void Navigation::toDailyStage(const std::string& date, const std::string& id, const std::string& document) {
    auto scene = GameLayer::createScene();
    // Shared by the three callbacks below, which outlive this function. The start callback sets
    // it, and the end and result callbacks read it, so an attempt's start must be reported before
    // its end. If startAttempt returns true, the run is sent and the result says ranked; if it
    // returns false on the next attempt, nothing is sent and the result says practice.
    auto ranked = std::make_shared<bool>(false);  // how the attempt under way counts
    PlayerStagePlay play{id,
                         [date, ranked](bool, std::optional<TrialDrop> drop) {
                             // A ranked run is sent whether or not the stage was cleared, and with
                             // an empty drop when none was made.
                             if (!*ranked) return;
                             std::optional<ServiceDrop> run;
                             if (drop) run = ServiceDrop{drop->sizeTag, drop->x, drop->at};
                             DailyChallenge::sendRun(date, run);
                         },
                         [date, ranked] { *ranked = DailyChallenge::startAttempt(date); },
                         [ranked] {
                             return Utility::getLocalizedString(*ranked ? "DAILY_RESULT_RANKED" : "DAILY_RESULT_PRACTICE");
                         }};
    GameLayer::fromScene(scene)->initWithPlayerStage(document, std::move(play));
    engine::Director::instance().replaceScene(scene);
}

void Navigation::openPlayerStageLink(const std::string& id) {
    engine::logLine("a link opens the player's stage %s", id.c_str());
    // The overlay goes on whatever scene is running now; with none, the stage opens without an
    // overlay.
    openPlayerStage(id, engine::Director::instance().runningScene(), [](const std::string& messageKey) {
        SoundManager::getInstance()->playBgm("sound/menu_bgm_loop.mp3");
        toMenu(Utility::getLocalizedString(messageKey), "OK");
    });
}

void Navigation::watchAgain(const HistoryEntry& entry, std::function<void()> back,
                            std::function<void(const std::string&)> failed) {
    if (engine::Scene* running = engine::Director::instance().runningScene())
        TarviLoading::getInstance()->showLoadingWithCallback(running, nullptr);
    GameTrial trial;
    trial.drop = entry.drop();
    trial.onLeave = std::move(back);
    trial.pauses = entry.pauses;
    // An entry with no player's stage and stage number 12 is titled "STAGE 12"; otherwise the
    // title is the player's stage value itself.
    trial.title = entry.playerStage.empty() ? "STAGE " + std::to_string(entry.stage) : entry.playerStage;
    ReplayStages::open(entry, [trial = std::move(trial), failed = std::move(failed)](
                                  std::optional<ReplayStage> stage, const std::string& messageKey) {
        TarviLoading::getInstance()->removeLoading();
        if (!stage) {
            if (failed) failed(messageKey);
            return;
        }
        // Holds its own copies of the source and the trial, since the alert may call it after this
        // reply and its `stage` are gone.
        auto play = [source = stage->source, trial] { showTrial(source, trial); };
        // Asked for again instead of reusing the earlier pointer, as the scene may have been
        // replaced while the stage was being fetched.
        engine::Scene* running = engine::Director::instance().runningScene();
        auto alert = TarviAlert::getInstance();
        // The tests run left to right, so the alert is tried only for a changed stage with a scene
        // to show it on. If it refuses to show, the attempt plays without the notice, and the
        // shared alert's title, text and callback are left untouched.
        if (!stage->changed || !running || !alert->showAlert(running)) {
            play();
            return;
        }
        engine::logLine("the replayed stage has changed since the attempt");
        alert->setTitle(Utility::getLocalizedString("WATCH_AGAIN"));
        alert->setText(Utility::getLocalizedString("REPLAY_CHANGED"), "OK");
        // The button's index is ignored: whichever button is reported, the attempt plays.
        alert->setCallback([play](int) { play(); });
    });
}

void Navigation::openReplayLink(const ReplayLink& replay) {
    engine::logLine("a link plays an attempt at stage %s again",
                    HistoryEntry::ofReplay(replay).stageName().c_str());
    watchAgain(HistoryEntry::ofReplay(replay), [] { toMenu(); }, [](const std::string& messageKey) {
        SoundManager::getInstance()->playBgm("sound/menu_bgm_loop.mp3");
        toMenu(Utility::getLocalizedString(messageKey), "OK");
    });
}

// The stage page alone is given loading hooks and an initialize call here. Its hooks and targets
// are set before initialize, so they are in place for whatever that call starts.
std::vector<std::shared_ptr<engine::Layer>> Navigation::addMenuPages(
    MenuLayer& menu, std::function<std::vector<engine::FocusTarget>()> tabs) {
    auto stages = StageLayer::create();
    menu.addChild(stages, 10, MenuLayer::kStagePageTag);
    // The page lives as the menu's child, so the menu outlives every call.
    stages->setLoadingHooks([&menu] { menu.startLoading(); }, [&menu] { menu.finishLoading(); });
    stages->setMenuTargets(tabs);
    stages->initialize();
    std::vector<std::shared_ptr<engine::Layer>> pages{stages};
    // The order of this table is the order of the returned pages after the stage page, and each
    // tag is what childByTag finds the page by. A page added here needs a tag of its own.
    const std::pair<std::shared_ptr<MenuPage>, int> others[] = {{MakeLayer::create(), MakeLayer::kTag},
                                                               {PlayersLayer::create(), PlayersLayer::kTag},
                                                               {FindLayer::create(), FindLayer::kTag},
                                                               {DailyLayer::create(), DailyLayer::kTag},
                                                               {HistoryLayer::create(), HistoryLayer::kTag}};
    for (const auto& [page, tag] : others) {
        page->setMenuTargets(tabs);
        menu.addChild(page, 10, tag);
        pages.push_back(page);
    }
    return pages;
}
