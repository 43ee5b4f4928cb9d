// Waiting for the replies of running requests.

#include "ReplyWait.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"

bool deliverPendingReplies(std::chrono::milliseconds limit) {
    engine::HttpClient& client = engine::HttpClient::instance();
    if (client.pendingCount() == 0) return true;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    engine::MainThreadQueue& queue = *engine::Director::instance().mainThreadQueue();
    // A reply's callback may send the next request: that one is waited for too.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (!client.waitUntilAnswered(std::max(left, std::chrono::milliseconds(0)))) {
            engine::logLine("no reply within %lld ms; the game goes on without waiting",
                            static_cast<long long>(limit.count()));
            return false;
        }
        queue.drain();
        if (client.pendingCount() == 0) return true;
    }
}
