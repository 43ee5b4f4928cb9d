/*
 * Keeps request counts in one block of atomics for each route and turns them into text on demand.
 * routeIndex() gives the index that countRequest() takes. text() loads the counters one by one
 * while other threads may be counting, so its numbers don't belong to a single instant. The gauge
 * list has no lock, so gauges must be added before text() can run on another thread.
 */
#include "ops/Metrics.h"

#include <cstdio>

namespace stageserver {

Metrics::Metrics(std::vector<std::string> routes) : routes_(std::move(routes)) {
    // "other" must stay last, since routeIndex() and countRequest() fall back to the last entry.
    // It is added before the counters are allocated, so it has its own block.
    routes_.push_back("other");
    counters_ = std::make_unique<RouteCounters[]>(routes_.size());
}

size_t Metrics::routeIndex(std::string_view route) const {
    for (size_t i = 0; i + 1 < routes_.size(); ++i)
        if (routes_[i] == route) return i;
    return routes_.size() - 1;
}

void Metrics::countRequest(size_t route, int status, double seconds) {
    RouteCounters& c = counters_[std::min(route, routes_.size() - 1)];
    // A status outside 0 to 599 is left out here, but the request still counts in the histogram
    // below.
    if (status >= 0 && status < kStatuses) c.byStatus[size_t(status)].fetch_add(1, std::memory_order_relaxed);
    // Finds the first bound that is not less than the time. 0.003 s passes 0.0005, 0.001 and
    // 0.0025 and lands in bucket 3, up to 0.005. Times over 30 s go to the extra bucket at the
    // end.
    size_t bucket = 0;
    while (bucket < kBuckets.size() && seconds > kBuckets[bucket]) ++bucket;
    c.buckets[bucket].fetch_add(1, std::memory_order_relaxed);
    c.micros.fetch_add(uint64_t(seconds * 1e6), std::memory_order_relaxed);
}

void Metrics::countDatabaseError(const std::string& kind) {
    (kind == "unavailable" ? dbUnavailable_ : kind == "full" ? dbFull_ : dbOther_).fetch_add(1);
}

void Metrics::countRateLimited(bool byToken) { (byToken ? limitedByToken_ : limitedByAddress_).fetch_add(1); }

namespace {

std::string number(double v) {
    // Nine significant digits keep the bounds short, as in 0.0005. From a billion on the value is
    // written with an exponent: 1234567890 gives 1.23456789e+09.
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

/// A label value with \, " and line breaks escaped as the format asks.
std::string label(const std::string& v) {
    std::string out;
    for (char c : v) {
        if (c == '\\' || c == '"') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace

std::string Metrics::text() const {
    std::string out;
    out += "# HELP pomu_requests_total Requests answered, by route and status.\n# TYPE pomu_requests_total counter\n";
    // Only pairs of route and status that have occurred get a line, which keeps the 600 statuses
    // of a route out of the text.
    for (size_t r = 0; r < routes_.size(); ++r)
        for (int s = 0; s < kStatuses; ++s)
            if (uint64_t n = counters_[r].byStatus[size_t(s)].load())
                out += "pomu_requests_total{route=\"" + label(routes_[r]) + "\",status=\"" + std::to_string(s) + "\"} " +
                       std::to_string(n) + "\n";
    out += "# HELP pomu_request_seconds Time from a request's last byte to its reply, by route.\n"
           "# TYPE pomu_request_seconds histogram\n";
    for (size_t r = 0; r < routes_.size(); ++r) {
        uint64_t total = 0;
        // Includes the bucket past the last bound, which the loop below leaves to the +Inf line.
        // Routes without a request are skipped.
        for (size_t b = 0; b <= kBuckets.size(); ++b) total += counters_[r].buckets[b].load();
        if (!total) continue;
        const std::string name = "route=\"" + label(routes_[r]) + "\"";
        // The format wants cumulative buckets, while each is stored alone: stored counts of 2, 1
        // and 0 are written as 2, 3 and 3.
        uint64_t running = 0;
        for (size_t b = 0; b < kBuckets.size(); ++b) {
            running += counters_[r].buckets[b].load();
            out += "pomu_request_seconds_bucket{" + name + ",le=\"" + number(kBuckets[b]) + "\"} " + std::to_string(running) + "\n";
        }
        out += "pomu_request_seconds_bucket{" + name + ",le=\"+Inf\"} " + std::to_string(total) + "\n";
        out += "pomu_request_seconds_sum{" + name + "} " + number(double(counters_[r].micros.load()) / 1e6) + "\n";
        out += "pomu_request_seconds_count{" + name + "} " + std::to_string(total) + "\n";
    }
    out += "# HELP pomu_database_errors_total Database calls that failed, by kind.\n# TYPE pomu_database_errors_total counter\n";
    out += "pomu_database_errors_total{kind=\"unavailable\"} " + std::to_string(dbUnavailable_.load()) + "\n";
    out += "pomu_database_errors_total{kind=\"full\"} " + std::to_string(dbFull_.load()) + "\n";
    out += "pomu_database_errors_total{kind=\"other\"} " + std::to_string(dbOther_.load()) + "\n";
    out += "# HELP pomu_rate_limited_total Requests refused with 429, by what was limited.\n# TYPE pomu_rate_limited_total counter\n";
    out += "pomu_rate_limited_total{by=\"address\"} " + std::to_string(limitedByAddress_.load()) + "\n";
    out += "pomu_rate_limited_total{by=\"token\"} " + std::to_string(limitedByToken_.load()) + "\n";
    // Each gauge's function is called here, on the thread that asked for the text.
    for (const Gauge& g : gauges_) {
        out += "# HELP " + g.name + " " + g.help + "\n# TYPE " + g.name + " " + g.type + "\n";
        out += g.name + " " + number(g.read()) + "\n";
    }
    return out;
}

}  // namespace stageserver
