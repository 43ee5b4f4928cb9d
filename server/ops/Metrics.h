#pragma once
// The counters /metrics shows in the Prometheus text format: requests by
// route and status, a latency histogram per route, the proof queue, database
// errors and refusals by the rate limits. Counting is lock-free: routes are a
// fixed list known at start.

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace stageserver {

class Metrics {
public:
    /// `routes` are the names requests are counted under ("GET /v1/stages/{id}", …).
    explicit Metrics(std::vector<std::string> routes);

    /// The index of `route` in the list (the last one for any other name).
    size_t routeIndex(std::string_view route) const;
    /// One request of route `route` answered with `status` after `seconds`.
    void countRequest(size_t route, int status, double seconds);
    void countDatabaseError(const std::string& kind);
    void countRateLimited(bool byToken);

    /// What else /metrics reports, read when it is asked (the proof queue's gauges).
    struct Gauge {
        std::string name, help, type;
        std::function<double()> read;
    };
    void addGauge(Gauge gauge) { gauges_.push_back(std::move(gauge)); }

    /// The whole text of /metrics.
    std::string text() const;

private:
    static constexpr std::array<double, 12> kBuckets{0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 1, 5, 30};
    static constexpr int kStatuses = 600;
    struct RouteCounters {
        std::array<std::atomic<uint64_t>, kStatuses> byStatus{};
        std::array<std::atomic<uint64_t>, kBuckets.size() + 1> buckets{};
        std::atomic<uint64_t> micros{0};
    };
    std::vector<std::string> routes_;
    std::unique_ptr<RouteCounters[]> counters_;
    std::atomic<uint64_t> dbUnavailable_{0}, dbFull_{0}, dbOther_{0};
    std::atomic<uint64_t> limitedByAddress_{0}, limitedByToken_{0};
    std::vector<Gauge> gauges_;
};

}  // namespace stageserver
