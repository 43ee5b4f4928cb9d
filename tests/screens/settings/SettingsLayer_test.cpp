// The settings screen, headless: reached from the menu's gear and left by
// Escape and BACK; each choice kept at once (and the sound switch the one the
// stage grid shows); the language rebuilding the screen; the service's
// address and the display name checked before anything is kept or sent; the
// save data erased only after the confirmation.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/event/Events.h"
#include "engine/platform/Application.h"
#include "engine/scene/Texture.h"
#include "navigation/Navigation.h"
#include "overlays/TarviAlert.h"
#include "screens/menu/MenuLayer.h"
#include "screens/settings/SettingsLayer.h"
#include "screens/stages/StageLayer.h"
#include "services/DataManager.h"
#include "services/Motion.h"
#include "services/NativeCodeLauncher.h"
#include "services/PlayerSettings.h"
#include "services/RecordingHost.h"
#include "services/SaveKeys.h"
#include "services/Settings.h"
#include "services/SoundManager.h"
#include "support/TestGame.h"
#include "text/Utility.h"

namespace {

using Row = SettingsLayer::Row;

// Sends the key twice, first with false and then with true, which makes one full keystroke. The
// frame after it gives a scene change started by the key time to take effect before the caller
// looks at the running scene.
void key(TestGame& game, engine::KeyCode code) {
    game.director().eventDispatcher().dispatchKey(code, false);
    game.director().eventDispatcher().dispatchKey(code, true);
    game.frames(1);
}

/// A game with a recording host, English texts, on a fresh data folder.
void onSettings(const std::function<void(TestGame&)>& body) {
    // The host and the settings are process-wide, so they are set before the body and put back
    // after it. A failed ASSERT in a body returns from that body alone, so the two resets below
    // still run and the next test starts from defaults.
    runGame([&](TestGame& game) {
        NativeCodeLauncher::setHost(std::make_shared<RecordingHost>());
        engine::setLanguage("en");
        Settings::instance().resetToDefaults();
        body(game);
        PlayerSettings::instance().reset();
        NativeCodeLauncher::setHost(nullptr);
    });
}

// Null when the running scene holds no settings layer. The erase test relies on this to tell that
// the screen was left.
std::shared_ptr<SettingsLayer> running(TestGame& game) {
    return SettingsLayer::fromScene(game.director().runningSceneRef());
}

// Runs a new settings scene over whatever was showing, so a test can call it again midway to get a
// freshly built screen without going through the menu's gear.
std::shared_ptr<SettingsLayer> openSettings(TestGame& game) {
    game.director().runWithScene(SettingsLayer::createScene());
    game.frames(1);
    return running(game);
}

// A file that cannot be opened reads as an empty string, so a search in it fails as an ordinary
// expectation instead of throwing.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Reads the shared alert's message without asking whether the alert shows, so callers check its
// visibility first.
std::string alertText() { return TarviAlert::getInstance()->messageLabel()->string(); }

}  // namespace

TEST(SettingsScreen, TheMenusGearOpensItAndEscapeOrBackLeaveIt) {
    onSettings([](TestGame& game) {
        game.director().runWithScene(MenuLayer::createScene());
        game.frames(1);
        auto menu = MenuLayer::fromScene(game.director().runningSceneRef());
        ASSERT_TRUE(menu && menu->settingsButton());
        // A tap on the gear where it shows, in the header's top-right corner.
        const engine::Vec2 gear = menu->settingsButton()->convertToWorldSpace(
            {menu->settingsButton()->contentSize().width / 2, menu->settingsButton()->contentSize().height / 2});
        // The point lies in world coordinates with y growing upwards, so a large x and a large y
        // together mean the top right.
        EXPECT_GT(gear.x, 500);
        EXPECT_GT(gear.y, 1000);
        engine::EventDispatcher& input = game.director().eventDispatcher();
        // Both phases land on the same point and go through the dispatcher, so this also proves
        // that nothing lying over the gear takes the touch. Calling activate() would skip that.
        input.dispatchTouch(engine::TouchPhase::Began, 1, gear);
        input.dispatchTouch(engine::TouchPhase::Ended, 1, gear);
        game.frames(2);
        ASSERT_TRUE(running(game));
        key(game, engine::KeyCode::Back);
        game.frames(1);
        ASSERT_TRUE(MenuLayer::fromScene(game.director().runningSceneRef()));

        // The second way out: a new settings screen is opened directly and left by its own row
        // instead of the key.
        openSettings(game)->button(Row::Back)->activate();
        game.frames(1);
        EXPECT_TRUE(MenuLayer::fromScene(game.director().runningSceneRef()));
    });
}

TEST(SettingsScreen, EachChoiceIsKeptAtOnceByTouchOrKeyboard) {
    onSettings([](TestGame& game) {
        auto settings = openSettings(game);
        // The keyboard: the first arrow shows the focus on the first row, the
        // next ones move down the column, Enter presses.
        key(game, engine::KeyCode::Down);
        // The first Down only made the focus visible on the sound row, so this Enter switches the
        // sound off. Had that arrow moved as well, another row would be pressed.
        key(game, engine::KeyCode::Enter);
        EXPECT_FALSE(SoundManager::getInstance()->getSoundState());
        EXPECT_EQ(settings->shownValue(Row::Sound), "OFF");
        // Three rows down from Sound is Motion. A row added or moved between the two changes this
        // count.
        for (int i = 0; i < 3; ++i) key(game, engine::KeyCode::Down);
        key(game, engine::KeyCode::Enter);
        EXPECT_TRUE(Motion::reduced());
        EXPECT_EQ(settings->shownValue(Row::Motion), "ON");
        // Touch (a menu item's press).
        settings->button(Row::Palette)->activate();
        EXPECT_EQ(settings->shownValue(Row::Palette), "ON");

        // Nothing here asks for a save, so finding the values in the file shows that each press
        // wrote them. The search text includes the spaces around the colon, so the writer's layout
        // matters too.
        const std::string kept = fileText(game.dir / "settings.json");
        EXPECT_NE(kept.find("\"reducedMotion\" : true"), std::string::npos) << kept;
        EXPECT_NE(kept.find("\"colourBlindPalette\" : true"), std::string::npos) << kept;
        // The sound stays the stage grid's switch, and shows there.
        EXPECT_FALSE(engine::UserDefaults::instance().getBool(savekeys::kPlaySound.name, true));
        game.director().replaceScene(MenuLayer::createScene());
        game.frames(1);
        auto menu = MenuLayer::fromScene(game.director().runningSceneRef());
        // The grid is the menu's first page. The cast gives null for any other page, which the
        // next line catches.
        auto grid = std::dynamic_pointer_cast<StageLayer>(menu->pages()[0]);
        ASSERT_TRUE(grid);
        EXPECT_NE(grid->soundButton()->normalImage()->texture()->path().find("sound_off"), std::string::npos);
        // Now the other direction: the grid's button turns the sound on again, and a settings
        // screen built afterwards must show it.
        grid->soundButton()->activate();
        EXPECT_EQ(openSettings(game)->shownValue(Row::Sound), "ON");
    });
}

TEST(SettingsScreen, TheLanguageGoesRoundTheTableAndTheScreenFollowsAtOnce) {
    onSettings([](TestGame& game) {
        openSettings(game);
        // The order of the table is the order of the presses. The first press gives "en" and the
        // fifth gives the empty code, so the round starts and ends at the device's language.
        const struct {
            const char* code;
            const char* shown;
            const char* title;
        } steps[] = {{"en", "English", "SETTINGS"}, {"ja", "日本語", "設定"}, {"ko", "한국어", "설정"},
                     {"zh", "中文", "设置"},        {"", "Device", "SETTINGS"}};
        for (const auto& step : steps) {
            // The layer is looked up again in each round because the press rebuilds the screen. A
            // pointer kept from the round before would not be the screen now showing.
            running(game)->button(Row::Language)->activate();
            game.frames(1);
            auto rebuilt = running(game);
            ASSERT_TRUE(rebuilt);
            EXPECT_EQ(PlayerSettings::instance().language, step.code);
            EXPECT_EQ(rebuilt->shownValue(Row::Language), step.shown);
            // Looks a text up through the same table the screens use, which shows that the texts
            // changed as well as the stored code.
            EXPECT_EQ(Utility::getLocalizedString("SETTINGS"), step.title);
        }
        EXPECT_EQ(engine::currentLanguage(), engine::Language::English);  // the device's again
    });
}

TEST(SettingsScreen, TheServicesAddressIsTypedAndCheckedBeforeItIsKept) {
    onSettings([](TestGame& game) {
        auto settings = openSettings(game);
        // Typed in the field: text, a character taken back, Enter.
        settings->changeService();
        ASSERT_TRUE(TarviAlert::isVisibleAlert());
        game.director().eventDispatcher().dispatchText("http://127.0.0.1:8");
        game.director().eventDispatcher().dispatchText("\x1b");  // a control character is never taken
        // The field now ends in ":80x". Delete takes the x back and Enter submits the rest, ending
        // in ":80". The kept address ends in "/", which was never typed, so submitting completes
        // it.
        game.director().eventDispatcher().dispatchText("0x");
        key(game, engine::KeyCode::Delete);
        key(game, engine::KeyCode::Enter);
        game.frames(1);
        EXPECT_FALSE(TarviAlert::isVisibleAlert());
        EXPECT_EQ(Settings::instance().stageService(), "http://127.0.0.1:80/");
        EXPECT_EQ(settings->shownValue(Row::Service), "http://127.0.0.1:80/");

        // Two addresses with a scheme that is not accepted and one with no scheme at all. They go
        // straight to submitService, since the typing was covered above.
        for (const char* bad : {"ftp://example.org/", "file:///etc/", "example.org"}) {
            settings->submitService(bad);
            EXPECT_TRUE(TarviAlert::isVisibleAlert()) << bad;
            EXPECT_EQ(alertText(), Utility::getLocalizedString("SETTINGS_SERVICE_BAD")) << bad;
            // Closed in each round, so the visibility check of the next one speaks of a new alert.
            TarviAlert::getInstance()->closeButton()->activate();
            // The address accepted earlier must survive each refusal.
            EXPECT_EQ(PlayerSettings::instance().stageServiceUrl, "http://127.0.0.1:80/") << bad;
        }
        // An empty address is no error: it clears the service, and the row shows a placeholder
        // instead of a blank.
        settings->submitService("");
        EXPECT_EQ(Settings::instance().stageService(), "");
        EXPECT_EQ(settings->shownValue(Row::Service), "(none)");
    });
}

TEST(SettingsScreen, ABadNameOrNoServiceShowsTheAlertAndKeepsTheName) {
    onSettings([](TestGame& game) {
        // Set before the screen is built, so that the name row already shows it.
        PlayerSettings::instance().displayName = "Old";
        auto settings = openSettings(game);
        // The second text is itself 21 characters long and is refused for its length. "Fine"
        // passes the name check and fails only because no service is set. The first two rows have
        // no service either, yet report the name, so the name is checked first.
        const struct {
            const char* typed;
            const char* message;
        } cases[] = {{"", "SETTINGS_NAME_BAD"},
                     {"twenty-one characters", "SETTINGS_NAME_BAD"},
                     {"Fine", "SERVICE_UNREACHABLE"}};
        for (const auto& c : cases) {
            settings->submitName(c.typed);
            // Leaves time for an answer that does not come at once. The alert is looked for only
            // after these frames.
            game.frames(40);
            ASSERT_TRUE(TarviAlert::isVisibleAlert()) << c.typed;
            EXPECT_EQ(alertText(), Utility::getLocalizedString(c.message)) << c.typed;
            TarviAlert::getInstance()->closeButton()->activate();
            // A valid name is not kept either when the service cannot be reached.
            EXPECT_EQ(PlayerSettings::instance().displayName, "Old");
            EXPECT_EQ(settings->shownValue(Row::Name), "Old");
        }
    });
}

TEST(SettingsScreen, EraseAsksFirstThenStartsAsAFreshInstall) {
    onSettings([](TestGame& game) {
        // Gives the save something to lose: one cleared stage and 40 points. The palette press
        // below adds a changed setting and, with it, the settings file.
        DataManager::getInstance()->setStageData(3);
        DataManager::getInstance()->setIntData(savekeys::kPoint, 40);
        auto settings = openSettings(game);
        settings->button(Row::Palette)->activate();
        // The refusal has to come first: it must leave everything in place, and the acceptance
        // then has the same data to erase.
        const struct {
            int answer;
            bool erased;
        } answers[] = {{TarviAlert::kLeftTag, false}, {TarviAlert::kRightTag, true}};
        for (const auto& a : answers) {
            running(game)->button(Row::Erase)->activate();
            ASSERT_TRUE(TarviAlert::isVisibleAlert());
            EXPECT_EQ(alertText(), Utility::getLocalizedString("SETTINGS_ERASE_CONFIRM"));
            auto alert = TarviAlert::getInstance();
            // Passes the button to the alert's own handler, the right one to confirm and the left
            // one to refuse.
            alert->pushBtn(a.answer == TarviAlert::kRightTag ? *alert->rightButton() : *alert->leftButton());
            game.frames(2);
            EXPECT_EQ(DataManager::getInstance()->getStageData().empty(), a.erased);
            // After the erase the points read 100, the value of a fresh install, and not 0.
            EXPECT_EQ(DataManager::getInstance()->getIntData(savekeys::kPoint), a.erased ? 100 : 40);
            EXPECT_EQ(PlayerSettings::instance().colourBlindPalette, !a.erased);
            EXPECT_EQ(std::filesystem::exists(game.dir / "settings.json"), !a.erased);
            EXPECT_EQ(running(game) == nullptr, a.erased) << "the title follows the erase";
        }
        // The last round erased the save, so the scene now running must be the title.
        EXPECT_EQ(game.director().runningSceneRef()->name(), "title");
    });
}
