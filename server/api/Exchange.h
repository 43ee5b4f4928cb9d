#pragma once
// One request on its way through the API: the request, the route it matched
// with the path's parameters, the client it came from, and the one way out,
// `finish`, which counts, logs and hands the reply to the HTTP server. An
// exchange is shared, so a handler that waits for a proof keeps it alive.

#include <json/value.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "http/Message.h"
#include "ops/Metrics.h"
#include "proof/ProofQueue.h"
#include "safety/RateLimiter.h"
#include "store/Store.h"

namespace stageserver {

class SiteFiles;
class StageReplies;
class StageWriter;

/// What the handlers work with.
struct Services {
    Store& store;
    ProofQueue& proofs;
    Metrics& metrics;
    RateLimiter& tokenLimits;
    const SiteFiles* site = nullptr;
    /// Where uploads are kept, many in one transaction; without one each is kept at once, on its own.
    StageWriter* stageWriter = nullptr;
    StageReplies* stageReplies = nullptr;  ///< the Api's own, set when it starts
};

class Exchange {
public:
    using Done = std::function<void(Reply)>;
    Exchange(Request request, Target target, std::string client, Done done, Metrics& metrics);

    const Request request;
    const Target target;
    const std::string client;
    std::string_view route = "other";  ///< the route's name, kept for the whole run
    std::vector<std::string> params;  ///< the path's {…} parts, in order

    /// Counts and logs `reply` and hands it on; only the first call counts.
    void finish(Reply reply);
    /// A JSON reply with `status`.
    void json(int status, const Json::Value& body, std::vector<std::pair<std::string, std::string>> headers = {});
    /// {"error": code, "message": message} with `status`.
    void error(int status, const std::string& code, const std::string& message,
               std::vector<std::pair<std::string, std::string>> headers = {});
    /// The reply for a failed database call: 503 (with Retry-After) when it
    /// is unreachable or busy, 507 when it is full, 500 otherwise.
    void databaseFailed(const DatabaseError& e);

    /// Runs `work`, turning a failed database call or any other throw into its reply.
    void guarded(const std::function<void()>& work);

    /// The player whose bearer token the request carries, within its rate
    /// limit. When there is none (or it is over its limit) the exchange is
    /// finished with 401 (or 429) and nullopt comes back.
    std::optional<PlayerRecord> player(Services& services);
    /// The player when the request carries a valid token; nullopt (and nothing
    /// finished) without one. A token that is given but wrong still gets 401.
    std::optional<PlayerRecord> optionalPlayer(Services& services, bool& finished);

    /// The body as a JSON object; nullopt (and 400 finished) when it is not one.
    /// An empty body reads as {}.
    std::optional<Json::Value> jsonBody();

private:
    Done done_;
    Metrics& metrics_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::atomic<bool> finished_{false};
};

using ExchangePtr = std::shared_ptr<Exchange>;

/// Compact JSON text.
std::string jsonText(const Json::Value& value);

}  // namespace stageserver
