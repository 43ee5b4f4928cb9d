// Entering a game: additional stages downloaded from a real HTTP server on
// loopback, the error paths to the menu (documents that cannot be played
// among them), and replies that outlive the screen or the loading overlay.

#include <httplib.h>
#include <json/writer.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "overlays/TarviAlert.h"
#include "overlays/TarviLoading.h"
#include "screens/game/GameFixture.h"
#include "screens/menu/MenuLayer.h"
#include "services/DataManager.h"
#include "services/Settings.h"
#include "text/Utility.h"

namespace {

// Answers GET /plusadditions/N.json from a table; N 99 waits until released.
class StageServer {
public:
    StageServer() {
        server_.Get(R"(/plusadditions/(\d+)\.json)", [this](const httplib::Request& req, httplib::Response& res) {
            std::string n = req.matches[1];
            {
                std::lock_guard<std::mutex> lock(mutex_);
                paths_.push_back(req.path);
            }
            if (n == "99") {
                std::unique_lock<std::mutex> lock(mutex_);
                released_.wait(lock, [this] { return release_; });
            }
            auto it = replies_.find(n);
            if (it == replies_.end()) {
                res.status = 404;
                return;
            }
            res.status = it->second.first;
            res.set_content(it->second.second, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~StageServer() {
        release();
        while (!server_.is_running()) std::this_thread::yield();
        server_.stop();
        thread_.join();
    }
    void reply(int n, int status, const std::string& body) { replies_[std::to_string(n)] = {status, body}; }
    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        release_ = true;
        released_.notify_all();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    std::vector<std::string> paths() {
        std::lock_guard<std::mutex> lock(mutex_);
        return paths_;
    }

private:
    httplib::Server server_;
    std::map<std::string, std::pair<int, std::string>> replies_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::vector<std::string> paths_;
    int port_ = 0;
    std::thread thread_;
};

class Entry : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        std::string error;
        ASSERT_TRUE(Settings::instance().setServerBaseUrl(server_.base(), error)) << error;
    }
    void TearDown() override {
        Settings::instance().resetToDefaults();
        GameTest::TearDown();
    }
    // Waits (the game's clock standing still) until every request has been
    // answered, then runs the frames that deliver the replies and act on them.
    void stepUntilAnswered() {
        EXPECT_TRUE(engine::HttpClient::instance().waitUntilAnswered(std::chrono::seconds(20)));
        game().step(2);
    }
    // The message the menu's alert shows, or "" when the menu is not running.
    std::string menuMessage() {
        if (!MenuLayer::fromScene(engine::Director::instance().runningSceneRef())) return "";
        return TarviAlert::getInstance()->messageLabel()->string();
    }
    StageServer server_;
};

TEST_F(Entry, AdditionalStageIsDownloadedThenBuilt) {
    server_.reply(3, 200, R"({"json":"{\"balls\":[{\"px\":\"3\",\"py\":\"1\"},{\"px\":\"7\"}]}"})");
    auto layer = game().openAdditional(3);
    EXPECT_EQ(layer->stageNumber(), 53);
    EXPECT_EQ(layer->fieldLayer(), nullptr) << "nothing is built before the reply";
    EXPECT_TRUE(TarviLoading::getInstance()->isVisibleLoading());
    stepUntilAnswered();
    EXPECT_EQ(server_.paths(), std::vector<std::string>{"/plusadditions/3.json"});
    ASSERT_NE(layer->fieldLayer(), nullptr);
    EXPECT_EQ(layer->stageLabel()->string(), "STAGE 53");
    ASSERT_NE(layer->sizeButton(1), nullptr);
    game().step(30);  // the overlay stays for its half second, then goes
    EXPECT_FALSE(TarviLoading::getInstance()->isVisibleLoading());
    ASSERT_TRUE(game().chooseSize(1));
    EXPECT_EQ(layer->balls().size(), 2u);
}

TEST_F(Entry, FailuresLeaveForTheMenuWithTheirMessage) {
    struct Case {
        int status;
        std::string body;
        const char* key;
    } cases[] = {
        {200, R"({"error":1})", "NO_STAGES"},
        {200, R"({"json":""})", "NETWORK_ERROR"},
        {200, R"({"other":1})", "NETWORK_ERROR"},
        {200, R"({"json":7})", "NETWORK_ERROR"},
        {500, R"({"json":"{}"})", "NETWORK_ERROR"},
        {200, "not json", "NETWORK_ERROR"},
    };
    int n = 1;
    for (const Case& c : cases) {
        server_.reply(n, c.status, c.body);
        auto layer = game().openAdditional(n++);
        stepUntilAnswered();
        EXPECT_EQ(game().layer(), nullptr) << c.body;
        EXPECT_EQ(menuMessage(), Utility::getLocalizedString(c.key)) << c.body;
    }
}

// A downloaded document that cannot be played is refused when it arrives,
// before the choice is offered: nothing is paid, and a log line names the fault.
TEST_F(Entry, UnplayableDocumentIsRefusedOnArrivalForNothing) {
    int n = 4;
    for (const char* document : {R"({"balls":[{"px":"12"}]})", "{\"balls\":[", R"({"balls":[{"px":"1","size":"400"}]})"}) {
        Json::Value reply;
        reply["json"] = document;
        server_.reply(n, 200, Json::writeString(Json::StreamWriterBuilder(), reply));
        std::vector<std::string> lines;
        int sink = engine::addLogSink([&](const std::string& line) { lines.push_back(line); });
        game().openAdditional(n);
        stepUntilAnswered();
        engine::removeLogSink(sink);
        EXPECT_FALSE(game().chooseSize(1)) << "no choice offered: " << document;
        game().step(2);
        EXPECT_EQ(game().layer(), nullptr) << document;
        EXPECT_EQ(menuMessage(), Utility::getLocalizedString("NETWORK_ERROR")) << document;
        EXPECT_EQ(DataManager::getInstance()->getIntData("point", 100), 100) << document;
        const std::string source = "stage document " + std::to_string(50 + n) + ":1:";
        bool named = false;
        std::string all;
        for (const std::string& line : lines) {
            named = named || line.find(source) != std::string::npos;
            all += line + "\n";
        }
        EXPECT_TRUE(named) << document << "\n" << all;
        ++n;
    }
}

// A download that outlives the loading overlay (30 s) ends on the network
// error path when the overlay goes: no unbuilt screen is left behind, and the
// late reply changes nothing.
TEST_F(Entry, HungDownloadLeavesWhenTheOverlayGivesUp) {
    server_.reply(99, 200, R"({"json":"{\"balls\":[]}"})");
    std::weak_ptr<GameLayer> waiting = game().openAdditional(99);
    game().step(30 * 60 - 1);
    EXPECT_NE(game().layer(), nullptr);
    EXPECT_TRUE(TarviLoading::getInstance()->isVisibleLoading());
    game().step(2);
    EXPECT_FALSE(TarviLoading::getInstance()->isVisibleLoading());
    EXPECT_EQ(game().layer(), nullptr);
    EXPECT_EQ(menuMessage(), Utility::getLocalizedString("NETWORK_ERROR"));
    EXPECT_TRUE(waiting.expired());
    engine::Scene* menu = engine::Director::instance().runningScene();
    server_.release();
    stepUntilAnswered();
    EXPECT_EQ(engine::Director::instance().runningScene(), menu);
}

// While the document is on its way the screen is unbuilt; the back key still
// leaves it at once, for the menu without an alert, and the late reply is dropped.
TEST_F(Entry, BackKeyLeavesAScreenStillWaitingForItsDocument) {
    server_.reply(99, 200, R"({"json":"{\"balls\":[]}"})");
    std::weak_ptr<GameLayer> waiting = game().openAdditional(99);
    game().step(60);
    ASSERT_TRUE(TarviLoading::getInstance()->isVisibleLoading());
    game().pressBack();
    game().step(1);
    EXPECT_TRUE(waiting.expired());
    EXPECT_FALSE(TarviLoading::getInstance()->isVisibleLoading());
    ASSERT_NE(MenuLayer::fromScene(engine::Director::instance().runningSceneRef()), nullptr);
    EXPECT_FALSE(TarviAlert::isVisibleAlert());
    engine::Scene* menu = engine::Director::instance().runningScene();
    server_.release();
    stepUntilAnswered();
    EXPECT_EQ(engine::Director::instance().runningScene(), menu);
}

TEST_F(Entry, LateReplyDoesNotReachAGoneScreen) {
    server_.reply(99, 200, R"({"json":"{\"balls\":[]}"})");
    std::weak_ptr<GameLayer> gone = game().openAdditional(99);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server_.paths().empty() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    auto other = game().openStage(9);  // a new screen (and director) while the request waits
    EXPECT_TRUE(gone.expired());
    server_.release();
    game().step(30);
    EXPECT_EQ(game().layer(), other);
    EXPECT_EQ(other->stageNumber(), 9);
}

}  // namespace
