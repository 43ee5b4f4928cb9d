// The settings screen in the headless program against pomu-server on
// loopback: every choice made by touch and typing in one run, then read in a
// second run on the same data folder (and the display name on the service);
// an edited settings.json with bad values starts on the defaults; erasing the
// data leaves the folder as a fresh install has it.

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "ProgramRun.h"
#include "ServiceProcess.h"

namespace {

/// Where the settings screen's buttons are on a 640 × 1136 window (design
/// units, y up): the column of the small buttons, and each row's height.
constexpr int kButtonX = 485;
constexpr int kSound = 948, kLanguage = 848, kName = 748, kMotion = 648, kPalette = 548, kService = 448,
              kErase = 298;

/// A replay: the title tapped twice, the menu's gear, then `steps`.
class Replay {
public:
    Replay() {
        tap(100, 320, 500);
        tap(200, 320, 500);
        tap(240, 570, 1076);
    }
    Replay& tap(int frame, int x, int y) {
        lines_ << "{\"frame\":" << frame << ",\"touch\":\"began\",\"x\":" << x << ",\"y\":" << y << "}\n"
               << "{\"frame\":" << frame + 1 << ",\"touch\":\"ended\",\"x\":" << x << ",\"y\":" << y << "}\n";
        return *this;
    }
    Replay& type(int frame, const std::string& text) {
        lines_ << "{\"frame\":" << frame << ",\"text\":\"" << text << "\"}\n";
        return *this;
    }
    Replay& key(int frame, const std::string& name) {
        lines_ << "{\"frame\":" << frame << ",\"key\":\"" << name << "\"}\n";
        return *this;
    }
    void write(const std::string& path) const { std::ofstream(path) << lines_.str(); }

private:
    std::ostringstream lines_;
};

/// One headless run of `frames` frames on `data` with the replay; its trace.
std::vector<Json::Value> play(const programrun::TempDir& dir, const std::string& data, const Replay& replay,
                              int frames, const std::string& language = "en") {
    replay.write(dir / "replay.jsonl");
    const programrun::RunResult run = programrun::run(
        programrun::pomuPlus(),
        {"--headless", "--data-dir", dir / data, "--settings", dir / "settings.json", "--language", language,
         "--frames", std::to_string(frames), "--replay", dir / "replay.jsonl", "--trace", dir / "trace.jsonl"},
        dir);
    EXPECT_EQ(run.status, 0) << run.err;
    return programrun::readTrace(dir / "trace.jsonl");
}

/// What the settings screen showed when it was last built.
Json::Value shown(const std::vector<Json::Value>& trace) {
    const std::vector<Json::Value> screens = programrun::eventsOf(trace, "settings");
    return screens.empty() ? Json::Value() : screens.back();
}

}  // namespace

TEST(SettingsProgram, EveryChoiceSurvivesARestartAndTheNameIsTheServices) {
    programrun::TempDir dir;
    ServiceProcess service(dir);
    ASSERT_GT(service.port, 0) << service.log();
    std::ofstream(dir / "settings.json") << "{}\n";

    Replay choices;
    choices.tap(280, kButtonX, kLanguage)  // Device -> English (the screen is built anew)
        .tap(300, kButtonX, kSound)
        .tap(310, kButtonX, kMotion)
        .tap(320, kButtonX, kPalette)
        .tap(330, kButtonX, kService)
        .type(340, service.base())
        .key(345, "enter")
        .tap(360, kButtonX, kName)
        .type(370, "Tester \u00e9")  // kept by the service in its normal form
        .key(375, "enter");
    const Json::Value first = shown(play(dir, "data", choices, 460));
    EXPECT_EQ(first["language"].asString(), "en");

    const Json::Value second = shown(play(dir, "data", Replay(), 280));
    ASSERT_TRUE(second.isObject());
    EXPECT_EQ(second["language"].asString(), "en");
    EXPECT_FALSE(second["sound"].asBool());
    EXPECT_TRUE(second["reducedMotion"].asBool());
    EXPECT_TRUE(second["colourBlindPalette"].asBool());
    EXPECT_EQ(second["stageService"].asString(), service.base());
    EXPECT_EQ(second["displayName"].asString(), "Tester \u00e9");

    // The service knows the player of this save by that name.
    const std::string save = programrun::readText(dir / "data/saveData.db");
    std::smatch token;
    ASSERT_TRUE(std::regex_search(save, token, std::regex("<key>playerToken</key>\\s*<string>([^<]+)</string>")));
    httplib::Client client("127.0.0.1", service.port);
    httplib::Result me = client.Get("/v1/players/me", {{"Authorization", "Bearer " + token[1].str()}});
    ASSERT_TRUE(me && me->status == 200);
    Json::Value player;
    Json::Reader().parse(me->body, player);
    EXPECT_EQ(player["name"].asString(), "Tester \u00e9");

    // The service gone: a new name shows the alert and the old one stays.
    service.stop();
    Replay offline;
    offline.tap(280, kButtonX, kName).type(290, "Another").key(295, "enter");
    const std::vector<Json::Value> trace = play(dir, "data", offline, 400);
    bool told = false;
    for (const Json::Value& alert : programrun::eventsOf(trace, "alert"))
        told = told || alert["message"].asString().rfind("Cannot reach", 0) == 0;
    EXPECT_TRUE(told) << programrun::readText(dir / "trace.jsonl");
    EXPECT_EQ(shown(play(dir, "data", Replay(), 280))["displayName"].asString(), "Tester \u00e9");
}

TEST(SettingsProgram, BadValuesInSettingsJsonStartOnTheDefaults) {
    programrun::TempDir dir;
    std::ofstream(dir / "settings.json") << "{}\n";
    std::filesystem::create_directories(dir / "data");
    std::ofstream(dir / "data/settings.json")
        << R"({"language":"xx","reducedMotion":1,"colourBlindPalette":"on","displayName":"\u0000",)"
        << R"x("stageServiceUrl":"javascript:alert(1)"})x";
    const Json::Value screen = shown(play(dir, "data", Replay(), 280));
    ASSERT_TRUE(screen.isObject());
    EXPECT_EQ(screen["language"].asString(), "");
    EXPECT_FALSE(screen["reducedMotion"].asBool());
    EXPECT_FALSE(screen["colourBlindPalette"].asBool());
    EXPECT_EQ(screen["displayName"].asString(), "");
    EXPECT_EQ(screen["stageService"].asString(), "");
}

TEST(SettingsProgram, EraseLeavesTheDataFolderOfAFreshInstall) {
    programrun::TempDir dir;
    std::ofstream(dir / "settings.json") << "{}\n";
    // A fresh install's folder after its first run, for comparison.
    play(dir, "fresh", Replay(), 280);
    Replay erase;
    erase.tap(280, kButtonX, kPalette).tap(300, 320, kErase).tap(330, 450, 428);  // the alert's right button
    const std::vector<Json::Value> erasing = play(dir, "data", erase, 340);
    ASSERT_TRUE(shown(erasing)["colourBlindPalette"].isBool());
    const std::vector<Json::Value> asked = programrun::eventsOf(erasing, "alert");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["title"].asString(), "ERASE SAVE DATA");
    EXPECT_EQ(programrun::eventsOf(erasing, "scene").back()["layer"].asString(), "title");
    // Played and erased; the run after starts as on a fresh install.
    const auto names = [&](const std::string& folder) {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / folder))
            out.push_back(std::filesystem::relative(entry.path(), dir / folder).string());
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<Json::Value> after = play(dir, "data", Replay(), 280);
    EXPECT_FALSE(shown(after)["colourBlindPalette"].asBool());
    EXPECT_EQ(names("data"), names("fresh"));
    EXPECT_EQ(programrun::clearedStages(dir / "data"), std::vector<int>{});
}
