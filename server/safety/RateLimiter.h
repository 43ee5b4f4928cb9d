#pragma once
// Token buckets by key (a client address, a player): each key may make
// `burst` requests at once and then `perMinute` a minute. Keys whose bucket
// has filled up again are forgotten, so the table stays as small as the set
// of recent clients.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace stageserver {

struct RateRule {
    double perMinute = 600;
    double burst = 120;
};

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    explicit RateLimiter(RateRule rule) : rule_(rule) {}

    /// Takes one request from `key`'s bucket: 0 when allowed, else the whole
    /// seconds to wait before the next one is (at least 1).
    int take(const std::string& key, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    void forgetFullBuckets(Clock::time_point now);

    RateRule rule_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    size_t sweepAt_ = 4096;
};

}  // namespace stageserver
