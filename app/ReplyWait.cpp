// Waiting for the replies of running requests.

#include "ReplyWait.h"

#include <thread>

#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"

bool deliverPendingReplies(std::chrono::milliseconds limit) {
    engine::HttpClient& client = engine::HttpClient::instance();
    if (client.pendingCount() == 0) return true;
    // The steady clock is unaffected by changes to the system time, so the limit stays a span of
    // real time.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    engine::MainThreadQueue& queue = *engine::Director::instance().mainThreadQueue();
    for (;;) {
        // Draining comes before both tests, so even a limit of zero runs the queue once.
        queue.drain();
        if (client.pendingCount() == 0) return true;
        if (std::chrono::steady_clock::now() >= deadline) {
            engine::logLine("no reply within %lld ms; the game goes on without waiting",
                            static_cast<long long>(limit.count()));
            return false;
        }
        // The short sleep keeps the loop from using a full core while waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
