// The API in-process: the proof queue's bound, the per-address limit with
// trusted proxies, and the replies that never reach the database.

#include <gtest/gtest.h>

#include <thread>

#include "ApiHarness.h"

namespace stageserver {
namespace {

// The harness has one proof worker and one waiting place. With the gate closed, the first upload
// holds the worker, the second takes the waiting place, and the third has nowhere to go.
TEST(ProofQueueBound, AFullQueueAnswers503WithRetryAfterAndTheQueuedProofsStillLand) {
    ApiHarness h;
    const auto player = h.newPlayer();
    std::future<Reply> playing = h.send("POST", "/v1/stages", uploadBody(1, 64), player);
    // The worker picks the proof up on its own thread, so the test yields until it has. Sent
    // sooner, the second upload could find the first still in the waiting place and be refused.
    // The loop is bounded, so a worker that never starts fails the assertion below instead of
    // hanging the test.
    for (int i = 0; i < 100000 && h.proofs.playing() == 0; ++i) std::this_thread::yield();
    ASSERT_EQ(h.proofs.playing(), 1u);
    std::future<Reply> waiting = h.send("POST", "/v1/stages", uploadBody(2, 128), player);
    ASSERT_EQ(h.proofs.waiting(), 1u);

    // A blocking call works while the gate is closed because a refusal is answered without waiting
    // for a proof.
    const Reply refused = h.call("POST", "/v1/stages", uploadBody(3, 192), player);
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.header("Retry-After"), "5");
    EXPECT_NE(refused.body.find("\"busy\""), std::string::npos);
    EXPECT_NE(h.metrics.text().find("pomu_requests_total{route=\"POST /v1/stages\",status=\"503\"} 1"), std::string::npos);

    // The gate has to open before either get(), since both replies wait for proofs that are held
    // at it.
    h.gate.open();
    EXPECT_EQ(playing.get().status, 201);
    EXPECT_EQ(waiting.get().status, 201);
    EXPECT_EQ(h.proofs.refused(), 1u);
}

// The gate opens first because call() blocks until the verdict is in. A drop at x 0 is the one
// GateReferee turns down, and part of its reason must reach the reply's body.
TEST(ProofQueueBound, ARefusedProofIsAnsweredWith422AndKeepsNothing) {
    ApiHarness h;
    h.gate.open();
    const auto player = h.newPlayer();
    const Reply reply = h.call("POST", "/v1/stages", uploadBody(4, 0), player);
    EXPECT_EQ(reply.status, 422);
    EXPECT_NE(reply.body.find("over the top"), std::string::npos);
    EXPECT_TRUE(h.store.stagePage(StageOrder::New, std::nullopt, 10).empty());
}

// The rule allows a burst of three, then 60 a minute, which is one a second; hence the Retry-After
// of 1 once the burst is spent.
TEST(AddressLimit, EachClientHasItsBucketAndProxiesAreBelievedOnlyWhenTrusted) {
    ApiHarness h(RateRule{60, 3}, {*AddressBlock::parse("10.0.0.0/8")});
    auto statusFrom = [&](const std::string& peer, const std::string& forwarded) {
        std::map<std::string, std::string> headers;
        if (!forwarded.empty()) headers["x-forwarded-for"] = forwarded;
        return h.call("GET", "/plus/count.json", "", headers, peer).status;
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(statusFrom("192.0.2.1", ""), 200);
    const Reply limited = h.call("GET", "/plus/count.json", "", {}, "192.0.2.1");
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.header("Retry-After"), "1");
    // An untrusted peer cannot pose as someone else...
    EXPECT_EQ(statusFrom("192.0.2.1", "198.51.100.1"), 429);
    // ...but behind a trusted proxy each client counts for itself, whatever it wrote before the proxy's entry.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(statusFrom("10.1.1.1", "192.0.2.1, 203.0.113.7"), 200);
    EXPECT_EQ(statusFrom("10.1.1.1", "192.0.2.99, 203.0.113.7"), 429);
    EXPECT_EQ(statusFrom("10.1.1.1", "203.0.113.8, 10.2.2.2"), 200);
    // Health and metrics are never limited.
    EXPECT_EQ(h.call("GET", "/healthz", "", {}, "192.0.2.1").status, 200);
}

// The address rule of {0, 0} sets no limit, so a 429 here can come only from the token's bucket.
TEST(TokenLimit, EachTokenHasItsBucket) {
    ApiHarness h({0, 0}, {}, RateRule{60, 2});
    const auto first = h.newPlayer(), second = h.newPlayer();
    EXPECT_EQ(h.call("GET", "/v1/players/me", "", first).status, 200);
    EXPECT_EQ(h.call("GET", "/v1/players/me", "", first).status, 200);
    const Reply limited = h.call("GET", "/v1/players/me", "", first);
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.header("Retry-After"), "1");
    EXPECT_EQ(h.call("GET", "/v1/players/me", "", second).status, 200);
    EXPECT_NE(h.metrics.text().find("pomu_rate_limited_total{by=\"token\"} 1"), std::string::npos);
}

TEST(Requests, MalformedTargetsAndUnknownRoutes) {
    ApiHarness h;
    const struct {
        const char* method;
        const char* target;
        int status;
    } cases[] = {
        {"GET", "/v1/stages?limit=%zz", 400}, {"GET", "nothing", 400},     {"GET", "/v1/%00", 400},
        {"GET", "/v2/stages", 404},           {"PUT", "/v1/stages", 405},  {"DELETE", "/plus/count.json", 405},
        {"GET", "/v1/stages/AAAAAAAA", 404},  {"GET", "/v1/daily", 404},   {"POST", "/v1/players", 201},
    };
    // None of the cases uploads a stage, so the closed gate holds nothing up, and the store stays
    // without stages: the well-formed id and the daily stage both give 404.
    for (const auto& c : cases) EXPECT_EQ(h.call(c.method, c.target).status, c.status) << c.method << " " << c.target;
    EXPECT_EQ(h.call("PUT", "/v1/stages").header("Allow"), "POST, GET");
}

}  // namespace
}  // namespace stageserver
