// Making and publishing stages against the real stage service: pomu-server on
// loopback with a fresh database, the real menu, editor and game screen played
// headless in this process. A stage made by touch from the MAKE page is
// play-tested to a clear and published with that drop as its proof; a second,
// fresh save finds it by its id and clears it; the author's My stages shows
// its plays and clears, shares it and deletes it. A refused proof shows the
// service's reason, and with the service stopped every new page says so.

#include <gtest/gtest.h>

#include <algorithm>

#include "ServiceGame.h"
#include "layout/FieldPhysics.h"
#include "overlays/TarviAlert.h"
#include "overlays/TarviLoading.h"
#include "screens/editor/EditorLayer.h"
#include "screens/make/MakeLayer.h"
#include "services/DataManager.h"
#include "services/MyStages.h"
#include "services/PlayerStages.h"
#include "services/SaveKeys.h"
#include "services/Trace.h"
#include "text/Utility.h"

namespace {

std::shared_ptr<EditorLayer> runningEditor(TestGame& game) {
    return EditorLayer::fromScene(game.director().runningSceneRef());
}

/// The MAKE page of a new menu, on screen, its list answered.
std::shared_ptr<MakeLayer> openMake(TestGame& game) {
    auto menu = openMenu(game);
    if (!menu || !menu->tabOf(MakeLayer::kTag)) return nullptr;
    menu->tabOf(MakeLayer::kTag)->activate();
    auto make = std::dynamic_pointer_cast<MakeLayer>(menu->childByTag(MakeLayer::kTag));
    if (make) stepUntil(game, [&] { return !make->isLoading(); });
    return make;
}

/// A finger down and up at a window point of the editor, a frame apart.
void tap(TestGame& game, engine::Vec2 point) {
    engine::EventDispatcher& touches = game.director().eventDispatcher();
    touches.dispatchTouch(engine::TouchPhase::Began, 1, point);
    step(game);
    touches.dispatchTouch(engine::TouchPhase::Ended, 1, point);
    step(game);
}

engine::Vec2 cellOnWindow(const EditorLayer& editor, int px, int py) {
    BallDescription ball;
    ball.px = px;
    ball.py = py;
    return editor.geometry().toWindow(field::ballStart(ball));
}

/// Runs frames until a request's answer shows in the alert (the loading overlay gone).
bool untilAnswered(TestGame& game) {
    return stepUntil(game, [] { return TarviAlert::isVisibleAlert() && !TarviLoading::getInstance()->isVisibleLoading(); });
}

/// The last share the host was asked for, or "".
std::string lastShared(const RecordingHost& host) {
    const auto shared = std::find_if(host.calls().rbegin(), host.calls().rend(),
                                     [](const auto& call) { return call.name == "openTweetDialogWithImage"; });
    return shared == host.calls().rend() ? "" : shared->args.at(0);
}

/// Makes a stage of one ball by touch from the MAKE page, play-tests it to a
/// clear and comes back to the editor; the editor, or nullptr.
std::shared_ptr<EditorLayer> makeAndClear(TestGame& game) {
    auto make = openMake(game);
    if (!make) return nullptr;
    if (TarviAlert::isVisibleAlert()) TarviAlert::getInstance()->closeButton()->activate();
    make->newStageButton()->activate();
    if (!stepUntil(game, [&] { return runningEditor(game) != nullptr; })) return nullptr;
    auto editor = runningEditor(game);
    tap(game, cellOnWindow(*editor, 5, 1));
    EXPECT_EQ(editor->session().balls().size(), 1u);
    EXPECT_FALSE(editor->canPublish());  // not cleared yet
    editor->playTest();
    if (!stepUntil(game, [&] { return runningGame(game) != nullptr; })) return nullptr;
    EXPECT_TRUE(clearWithTheProof(game));
    runningGame(game)->toHome();  // a trial's home goes back to the editor
    if (!stepUntil(game, [&] { return runningEditor(game) != nullptr; })) return nullptr;
    return runningEditor(game);
}

TEST(MakeStages, MadeByTouchClearedPublishedFoundPlayedCountedSharedAndDeleted) {
    programrun::TempDir dir;
    Service service(dir);
    ASSERT_NE(service.process.port, 0) << service.process.log();
    const std::string base = service.process.base();
    std::string id, token;

    onFreshSave(base, [&](TestGame& game, RecordingHost& host) {
        std::vector<std::string> traced;
        trace::setSink([&](const Json::Value& event) { traced.push_back(StageService::compact(event)); });
        auto editor = makeAndClear(game);
        ASSERT_TRUE(editor);
        EXPECT_TRUE(editor->canPublish());
        // A change takes the proof away; undone, the stage is the one that cleared.
        editor->chooseSize(2);
        EXPECT_FALSE(editor->canPublish());
        editor->undo();
        EXPECT_TRUE(editor->canPublish());

        editor->publish();
        ASSERT_TRUE(untilAnswered(game));
        auto alert = TarviAlert::getInstance();
        EXPECT_EQ(alert->titleLabel()->string(), Utility::getLocalizedString("PUBLISHED"));
        const std::string message = alert->messageLabel()->string();
        const std::string prefix = Utility::getLocalizedString("PUBLISHED_ID");
        ASSERT_EQ(message.rfind(prefix, 0), 0u) << message;
        id = message.substr(prefix.size(), 8);
        EXPECT_NE(message.find("pomu-plus://stage/" + id), std::string::npos) << message;  // the desktop's link
        alert->leftButton()->activate();  // share
        EXPECT_EQ(lastShared(host), "STAGE " + id + "\npomu-plus://stage/" + id + "\n" + base + "index.html#stage/" +
                                        id + "\n#POMU_PLUS");

        // The service holds the stage as it was made, proved by the play-test's drop.
        const Json::Value stage = service.stage(id);
        EXPECT_EQ(stage["document"].asString(), editor->session().stage().text);
        EXPECT_TRUE(stage["proved"].asBool());

        // The token is in the save file only: in no log line, trace event or server log.
        token = DataManager::getInstance()->getFileText(savekeys::kPlayerToken);
        ASSERT_EQ(token.size(), 43u);
        for (const std::string& line : game.logLines) EXPECT_EQ(line.find(token), std::string::npos) << line;
        for (const std::string& event : traced) EXPECT_EQ(event.find(token), std::string::npos) << event;
        EXPECT_EQ(service.process.log().find(token), std::string::npos);
        trace::setSink({});
    });
    ASSERT_EQ(id.size(), 8u);

    // A friend on a fresh save types the id on FIND and clears it, then opens
    // its link while playing stage 5.
    onFreshSave(base, [&](TestGame& game, RecordingHost&) {
        findAndPlay(game, id);
        ASSERT_TRUE(stepUntil(game, [&] { return runningGame(game) != nullptr; }));
        ASSERT_TRUE(clearWithTheProof(game));
        ASSERT_TRUE(stepUntil(game, [&] { return game.logged("the stage service counted a play of " + id + " and its clear"); }));
        Navigation::toStage(5);
        step(game, 2);
        ASSERT_EQ(runningGame(game)->stageNumber(), 5);
        Navigation::openPlayerStageLink(id);
        ASSERT_TRUE(stepUntil(game, [&] { return runningGame(game) && runningGame(game)->playerStageId() == id; }));
    });

    // Back on the author's save: My stages shows the friend's play and clear,
    // and the stage is deleted once the author says so.
    onFreshSave(base, [&](TestGame& game, RecordingHost& host) {
        DataManager::getInstance()->setFileText(savekeys::kPlayerToken, token);
        auto make = openMake(game);
        ASSERT_TRUE(make);
        ASSERT_EQ(make->listedIds(), std::vector<std::string>{id});
        EXPECT_EQ(make->rowCounts(0), "1 / 1");
        make->rowButton(0, MakeLayer::RowButton::Share)->activate();
        EXPECT_EQ(lastShared(host).rfind("STAGE " + id + "\npomu-plus://stage/" + id, 0), 0u);

        auto alert = TarviAlert::getInstance();
        make->rowButton(0, MakeLayer::RowButton::Delete)->activate();
        ASSERT_TRUE(TarviAlert::isVisibleAlert());
        alert->rightButton()->activate();  // no: nothing is deleted
        step(game, 2);
        EXPECT_FALSE(service.stage(id).isNull());
        make->rowButton(0, MakeLayer::RowButton::Delete)->activate();
        alert->leftButton()->activate();
        ASSERT_TRUE(stepUntil(game, [&] { return !make->isLoading() && make->listedIds().empty(); }));
        EXPECT_EQ(make->status(), Utility::getLocalizedString("NO_MY_STAGES"));
        EXPECT_TRUE(service.stage(id).isNull());
    });
}

TEST(MakeStages, AVersionOpensInTheEditorAndAProofThatDoesNotClearShowsTheServicesReason) {
    programrun::TempDir dir;
    Service service(dir);
    ASSERT_NE(service.process.port, 0) << service.process.log();
    onFreshSave(service.process.base(), [&](TestGame& game, RecordingHost&) {
        auto editor = makeAndClear(game);
        ASSERT_TRUE(editor);
        // The same stage with a drop that misses it: the service plays it and refuses.
        const std::string stage = editor->session().stage().text;
        editor->session().setClearing({stage, Drop{0, 20, 0}});
        ASSERT_TRUE(editor->canPublish());
        editor->publish();
        ASSERT_TRUE(untilAnswered(game));
        const std::string message = TarviAlert::getInstance()->messageLabel()->string();
        EXPECT_EQ(message.rfind(Utility::getLocalizedString("PUBLISH_REFUSED") + "\n", 0), 0u) << message;
        EXPECT_GT(message.size(), Utility::getLocalizedString("PUBLISH_REFUSED").size() + 1);  // the service's own words
        TarviAlert::getInstance()->closeButton()->activate();

        // Published with its clearing drop, then opened again from My stages
        // for a new version: the editor on its document, in the data folder.
        editor->session().setClearing({stage, Drop{2, 320, 0}});
        editor->publish();
        ASSERT_TRUE(untilAnswered(game));
        EXPECT_EQ(TarviAlert::getInstance()->titleLabel()->string(), Utility::getLocalizedString("PUBLISHED"));
        const std::string before = Utility::getLocalizedString("PUBLISHED_BEFORE");
        EXPECT_EQ(TarviAlert::getInstance()->messageLabel()->string().find(before), std::string::npos);
        TarviAlert::getInstance()->rightButton()->activate();
        // The same stage again keeps its id, and the player is told so.
        editor->publish();
        ASSERT_TRUE(untilAnswered(game));
        EXPECT_NE(TarviAlert::getInstance()->messageLabel()->string().find(before), std::string::npos);
        TarviAlert::getInstance()->rightButton()->activate();
        // The way out of a stage made from the menu is the menu (once asked
        // about the changes not saved).
        EXPECT_FALSE(editor->leave());
        ASSERT_TRUE(TarviAlert::isVisibleAlert());
        TarviAlert::getInstance()->leftButton()->activate();  // don't save
        ASSERT_TRUE(stepUntil(game, [&] { return MenuLayer::fromScene(game.director().runningSceneRef()) != nullptr; }));
        auto make = openMake(game);
        ASSERT_EQ(make->listedIds().size(), 1u);
        const std::string id = make->listedIds()[0];
        make->rowButton(0, MakeLayer::RowButton::Edit)->activate();
        ASSERT_TRUE(stepUntil(game, [&] { return runningEditor(game) != nullptr; }));
        auto version = runningEditor(game);
        EXPECT_EQ(version->session().stage().text, stage);
        EXPECT_EQ(version->session().path(), game.dir.string() + "/stage-" + id + ".json");
        EXPECT_FALSE(version->canPublish());  // a new version is proved anew
    });
}

TEST(MakeStages, WithTheServiceStoppedMakeAndPublishSaySoAndNothingSavedIsLost) {
    programrun::TempDir dir;
    Service service(dir);
    ASSERT_NE(service.process.port, 0) << service.process.log();
    const std::string base = service.process.base();
    service.process.stop();
    onFreshSave(base, [&](TestGame& game, RecordingHost&) {
        DataManager::getInstance()->setStageData(1);
        auto make = openMake(game);
        ASSERT_TRUE(make);
        ASSERT_TRUE(TarviAlert::isVisibleAlert());
        EXPECT_EQ(TarviAlert::getInstance()->messageLabel()->string(), Utility::getLocalizedString("SERVICE_UNREACHABLE"));
        EXPECT_EQ(make->status(), Utility::getLocalizedString("SERVICE_UNREACHABLE"));

        // The editor still makes and play-tests a stage; its publishing says so too.
        auto editor = makeAndClear(game);
        ASSERT_TRUE(editor);
        ASSERT_TRUE(editor->canPublish());
        std::string error;
        ASSERT_TRUE(editor->session().save(error)) << error;
        editor->publish();
        ASSERT_TRUE(untilAnswered(game));
        EXPECT_EQ(TarviAlert::getInstance()->messageLabel()->string(), Utility::getLocalizedString("SERVICE_UNREACHABLE"));
        TarviAlert::getInstance()->closeButton()->activate();
        EXPECT_TRUE(editor->canPublish());  // it can be published once the service is back

        // The game plays on; the save and the saved stage are as they were.
        Navigation::toStage(5);
        step(game, 2);
        ASSERT_TRUE(runningGame(game));
        EXPECT_EQ(DataManager::getInstance()->getStageData().size(), 1u);
        EXPECT_NE(programrun::readText(game.dir.string() + "/stage-new.json").find("\"px\":\"5\""), std::string::npos);
    });
}

}  // namespace
