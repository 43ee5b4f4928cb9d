#include "DataFolderClaim.h"

#include <chrono>
#include <iostream>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"
#include "startup/AppDelegate.h"
#include "text/HandOver.h"

namespace {

/// How long a second start keeps trying to reach a game that is just
/// starting (locked, not yet listening) or just ending.
constexpr auto kReachPatience = std::chrono::seconds(3);
constexpr auto kRetryPause = std::chrono::milliseconds(50);

/// The listener whose links become hand-overs on the main thread; its log
/// lines are written there too, so the trace shows them.
std::unique_ptr<LinkListener> startListener(const std::string& dataDir) {
    std::shared_ptr<engine::MainThreadQueue> queue = engine::Director::instance().mainThreadQueue();
    // The player who started the game again (or opened a link) looks for its window.
    auto raise = [queue] {
        queue->post([] {
            if (engine::Platform* platform = engine::Director::instance().platform()) platform->raiseWindow();
        });
    };
    auto listener = std::make_unique<LinkListener>(
        [queue, raise](const std::string& link) {
            queue->post([link] { engine::logDebug("a link from another start of the game: %s", link.c_str()); });
            AppDelegate::handOver(*handOverTextOfLink(link));
            raise();
        },
        [queue](const std::string& reason) {
            queue->post([reason] { engine::logLine("refused a hand-over: %s", reason.c_str()); });
        });
    listener->setRaiseHandler(raise);
    std::string why;
    if (!listener->start(linkChannelPath(dataDir), why)) {
        engine::logLine("links from other starts of the game cannot reach this one: %s", why.c_str());
        return nullptr;
    }
    return listener;
}

}  // namespace

std::optional<int> claimDataFolder(const std::string& dataDir, const std::string& link, DataFolderClaim& claim) {
    const auto deadline = std::chrono::steady_clock::now() + kReachPatience;
    for (;;) {
        std::string why;
        switch (DataFolderLock::tryLock(dataDir, claim.lock, why)) {
            case DataFolderLock::Outcome::Locked:
                return std::nullopt;
            case DataFolderLock::Outcome::Failed:
                // A folder that cannot be locked (a file system without locks) still plays.
                std::cerr << "pomu-plus: " << why << "; running without the lock\n";
                return std::nullopt;
            case DataFolderLock::Outcome::HeldByAnother:
                break;
        }
        if (link.empty()) {
            // Its window is brought to the front; an older game without the
            // message refuses it, and the start ends as before.
            const bool raised = sendLinkToRunningGame(linkChannelPath(dataDir), kRaiseMessage, why) == LinkDelivery::Taken;
            std::cerr << "pomu-plus: the game is already running (data folder " << dataDir << ")"
                      << (raised ? "; its window was brought to the front" : "") << "\n";
            return 0;
        }
        const LinkDelivery delivery = sendLinkToRunningGame(linkChannelPath(dataDir), link, why);
        if (delivery == LinkDelivery::Taken) {
            std::cerr << "pomu-plus: the game is already running; it took the link " << link << "\n";
            return 0;
        }
        // A link that was sent is not sent again: the game may have recorded it.
        if (delivery == LinkDelivery::NotTaken || std::chrono::steady_clock::now() >= deadline) {
            std::cerr << "pomu-plus: the game is already running (data folder " << dataDir
                      << "), but the link could not be handed to it: " << why << "\n";
            return 1;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
}

void listenForLinks(const std::string& dataDir, DataFolderClaim& claim) {
    if (claim.lock && !claim.listener) claim.listener = startListener(dataDir);
}
