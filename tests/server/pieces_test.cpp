// The server's small pieces: ids, days, targets, rate buckets, proxies.

#include <gtest/gtest.h>

#include <set>

#include "base/Clock.h"
#include "base/Secrets.h"
#include "http/Message.h"
#include "http/WireRequest.h"
#include "safety/ClientAddress.h"
#include "safety/RateLimiter.h"

namespace stageserver {
namespace {

// A random id must already be in normal form, so normalising it gives it back unchanged.
TEST(StageIds, RandomIdsAreCrockfordAndTypedIdsAreNormalised) {
    std::set<std::string> ids;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = randomStageId();
        ASSERT_EQ(normalStageId(id), id);
        ids.insert(id);
    }
    // The set drops duplicates, so a single repeated id would leave fewer than 1000.
    EXPECT_EQ(ids.size(), 1000u);
    // Lower case is raised, l and i are read as 1, and o as 0.
    EXPECT_EQ(normalStageId("abcd0lio"), "ABCD0110");
    // In order: too short, too long, a U, which the alphabet lacks, a hyphen, which is not
    // skipped, and nothing at all.
    for (const char* bad : {"ABCDEFG", "ABCDEFGHJ", "ABCDEFGU", "ABCD-FGH", ""}) EXPECT_EQ(normalStageId(bad), std::nullopt) << bad;
    // ApiHarness::newPlayer cuts exactly 43 characters out of the reply, so a new token length has
    // to be changed there as well.
    EXPECT_EQ(randomToken().size(), 43u);
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Days, UtcDaysAndTheirNumbers) {
    EXPECT_EQ(utcDay(0), "1970-01-01");
    EXPECT_EQ(utcTimestamp(1700000000123), "2023-11-14T22:13:20.123Z");
    EXPECT_EQ(dayNumber("1970-01-02"), 1);
    // 2024-01-01 is day 19723; 31 days of January and 28 of February bring the leap day to 19782.
    EXPECT_EQ(dayNumber("2024-02-29"), 19782);
    for (const char* bad : {"2023-02-29", "2024-13-01", "2024-1-01", "20240101", "2024-01-0x"}) EXPECT_EQ(dayNumber(bad), std::nullopt) << bad;
}

TEST(Targets, PathsAndQueriesAreDecoded) {
    Target t;
    ASSERT_TRUE(Target::parse("/v1/stages?order=popular&after=p3.AB%43D&limit=5&flag", t));
    EXPECT_EQ(t.path, "/v1/stages");
    EXPECT_EQ(t.query.at("after"), "p3.ABCD");
    EXPECT_EQ(t.query.at("limit"), "5");
    EXPECT_EQ(t.query.at("flag"), "");
    // These reuse t, so the checks on the good target's fields have to come before them.
    for (const char* bad : {"", "v1", "/a%2", "/a%zz", "/a%00b", "/a?x=%4"}) EXPECT_FALSE(Target::parse(bad, t)) << bad;
}

TEST(WireRequests, ARepeatedFieldIsOneListInTheOrderSent) {
    boost::beast::http::request<boost::beast::http::string_body> message{boost::beast::http::verb::get, "/v1/daily", 11};
    // insert() adds a second field where set() would replace the first, and field names match
    // whatever their case.
    message.insert("X-Forwarded-For", "198.51.100.9");
    message.insert("x-forwarded-for", "203.0.113.7");
    message.insert("Accept", "*/*");
    const Request request = requestFromWire(std::move(message), "10.0.0.1");
    EXPECT_EQ(request.header("x-forwarded-for"), "198.51.100.9, 203.0.113.7");
    EXPECT_EQ(request.header("accept"), "*/*");
    // So a client's own entry can never stand where the trusted proxy put the real one.
    TrustedProxies proxies({*AddressBlock::parse("10.0.0.0/8")});
    EXPECT_EQ(proxies.clientOf(request.peer, request.header("x-forwarded-for")), "203.0.113.7");
}

// take() returns 0 when the request may pass, otherwise the seconds to wait. The test passes the
// time in, so it needs no sleeping and does not depend on the machine's speed.
TEST(RateBuckets, ABurstThenTheSteadyRate) {
    RateLimiter limiter(RateRule{60, 2});
    const auto start = RateLimiter::Clock::now();
    EXPECT_EQ(limiter.take("a", start), 0);
    EXPECT_EQ(limiter.take("a", start), 0);
    EXPECT_EQ(limiter.take("a", start), 1);
    EXPECT_EQ(limiter.take("b", start), 0);
    // At 60 a minute, one second gives back a single request, which this line uses; the next is
    // refused again.
    EXPECT_EQ(limiter.take("a", start + std::chrono::milliseconds(1000)), 0);
    EXPECT_EQ(limiter.take("a", start + std::chrono::milliseconds(1000)), 1);
    // A rule of zeros means no limit, not that everything is refused.
    EXPECT_EQ(RateLimiter(RateRule{0, 0}).take("a"), 0);
}

TEST(Proxies, TheClientIsTheRightmostAddressNotOurs) {
    TrustedProxies proxies({*AddressBlock::parse("10.0.0.0/8"), *AddressBlock::parse("::1")});
    const struct {
        const char *peer, *forwarded, *client;
    } cases[] = {
        {"10.0.0.1", "203.0.113.1", "203.0.113.1"},
        {"10.0.0.1", "1.1.1.1, 203.0.113.1, 10.9.9.9", "203.0.113.1"},
        {"192.0.2.1", "203.0.113.1", "192.0.2.1"},
        {"::1", "2001:db8::5", "2001:db8::5"},
        {"10.0.0.1", "garbage", "10.0.0.1"},
        {"10.0.0.1", "", "10.0.0.1"},
        {"10.0.0.1", "10.1.1.1, 10.2.2.2", "10.1.1.1"},
    };
    for (const auto& c : cases) EXPECT_EQ(proxies.clientOf(c.peer, c.forwarded), c.client) << c.peer << " " << c.forwarded;
    EXPECT_FALSE(AddressBlock::parse("10.0.0.0/33"));
    EXPECT_FALSE(AddressBlock::parse("nonsense"));
}

}  // namespace
}  // namespace stageserver
