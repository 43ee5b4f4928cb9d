/*
 * Refills a key's bucket from the time since its last request, under one lock, then takes a token
 * or works out the wait.
 */
#include "safety/RateLimiter.h"

#include <cmath>

namespace stageserver {

int RateLimiter::take(const std::string& key, Clock::time_point now) {
    if (rule_.perMinute <= 0) return 0;  // no limit configured
    const double perSecond = rule_.perMinute / 60.0;
    std::lock_guard lock(mutex_);
    if (buckets_.size() >= sweepAt_) forgetFullBuckets(now);
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{rule_.burst, now});
    Bucket& bucket = it->second;
    if (!fresh) {
        const double elapsed = std::chrono::duration<double>(now - bucket.at).count();
        bucket.tokens = std::min(rule_.burst, bucket.tokens + elapsed * perSecond);
        bucket.at = now;
    }
    if (bucket.tokens >= 1) {
        bucket.tokens -= 1;
        return 0;
    }
    // The missing part of a token divided by the refill rate, rounded up: at 6 a minute (0.1 a
    // second) with 0.25 tokens left, 0.75 / 0.1 = 7.5 gives 8 seconds.
    return std::max(1, int(std::ceil((1 - bucket.tokens) / perSecond)));
}

void RateLimiter::forgetFullBuckets(Clock::time_point now) {
    const double perSecond = rule_.perMinute / 60.0;
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        const double elapsed = std::chrono::duration<double>(now - it->second.at).count();
        // A full bucket equals the one a new key gets, so dropping it changes no answer.
        if (it->second.tokens + elapsed * perSecond >= rule_.burst)
            it = buckets_.erase(it);
        else
            ++it;
    }
    // Sweep again only when the table has doubled past what is still live.
    sweepAt_ = std::max<size_t>(4096, buckets_.size() * 2);
}

}  // namespace stageserver
