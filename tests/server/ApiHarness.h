#pragma once
// The API in-process on a database in memory, with a referee the test
// controls: every proof waits at a gate until the test opens it, and clears
// unless its drop's x is 0.

#include <condition_variable>
#include <future>
#include <mutex>

#include "api/Api.h"
#include "base/Secrets.h"
#include "store/Migrations.h"
#include "store/SqliteDatabase.h"
#include "store/StageWriter.h"

namespace stageserver {

class Gate {
public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void pass() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

class GateReferee : public ProofReferee {
public:
    explicit GateReferee(Gate& gate) : gate_(gate) {}
    Verdict play(const std::string&, const ProofDrop& drop) override {
        gate_.pass();
        return drop.x == 0 ? Verdict{false, 300, "a ball rose over the top"} : Verdict{true, 120, ""};
    }

private:
    Gate& gate_;
};

struct ApiHarness {
    /// One proof worker and room for one proof to wait.
    explicit ApiHarness(RateRule addressRule = {0, 0}, std::vector<AddressBlock> proxies = {}, RateRule tokenRule = {0, 0})
        : addressLimits(addressRule), tokenLimits(tokenRule), api(Services{store, proofs, metrics, tokenLimits, nullptr, &writer}, addressLimits, TrustedProxies(proxies)) {
        migrate(pool);
    }
    ~ApiHarness() { gate.open(); }

    /// Handles a request; the reply arrives on `future`.
    std::future<Reply> send(const std::string& method, const std::string& target, const std::string& body = "",
                            std::map<std::string, std::string> headers = {}, const std::string& peer = "127.0.0.1") {
        auto promise = std::make_shared<std::promise<Reply>>();
        std::future<Reply> future = promise->get_future();
        Request request{method, target, std::move(headers), body, peer};
        api.handle(std::move(request), [promise](Reply reply) { promise->set_value(std::move(reply)); });
        return future;
    }
    Reply call(const std::string& method, const std::string& target, const std::string& body = "",
               std::map<std::string, std::string> headers = {}, const std::string& peer = "127.0.0.1") {
        return send(method, target, body, std::move(headers), peer).get();
    }
    /// A new player's "Authorization" field.
    std::map<std::string, std::string> newPlayer() {
        Reply reply = call("POST", "/v1/players");
        const size_t at = reply.body.find("\"token\":\"") + 9;
        return {{"authorization", "Bearer " + reply.body.substr(at, 43)}};
    }

    Gate gate;
    ConnectionPool pool{std::make_unique<SqliteDatabase>(":memory:")};
    Store store{pool};
    Metrics metrics{Api::routeNames()};
    RateLimiter addressLimits;
    RateLimiter tokenLimits;
    StageWriter writer{store};  ///< outlives the proofs, whose uploads it keeps
    ProofQueue proofs{[this] { return std::make_unique<GateReferee>(gate); }, 1, 1};
    Api api;
};

/// An upload body of a one-ball stage in column `px` with a drop at `x`.
inline std::string uploadBody(int px, double x) {
    return "{\"document\":\"{\\\"balls\\\":[{\\\"px\\\":\\\"" + std::to_string(px) +
           "\\\",\\\"py\\\":\\\"1\\\"}]}\",\"proof\":{\"size\":2,\"x\":" + std::to_string(x) + ",\"at\":0.1}}";
}

}  // namespace stageserver
