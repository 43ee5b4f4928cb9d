/*
 * Picks the handler for a request by comparing its method and path segments with a fixed table of
 * routes. The table's patterns are split once and then shared by all requests, and the same table
 * gives the names used for counting. A request first becomes an exchange, which holds its data and
 * the way to reply, and then goes through path matching, the site's files, the address limit and
 * the handler. Each step that refuses replies through the exchange and returns.
 */
#include "api/Api.h"

#include "api/Routes.h"
#include "site/SiteFiles.h"

namespace stageserver {
namespace {

struct Route {
    const char* method;
    const char* pattern;  ///< path segments; "{…}" takes one, with any literal text after it ("{n}.json")
    Handler handler;
    bool limited;  ///< counted against the client's per-address limit
};

// For one method the first matching row wins, so a literal path that a pattern also fits has to
// stand above that pattern. The rows' order also sets the order of methods in the Allow header.
const Route kRoutes[] = {
    {"GET", "/plus/count.json", getAdditionCount, true},
    {"GET", "/plusadditions/{n}.json", getAddition, true},
    {"POST", "/v1/players", postPlayer, true},
    {"GET", "/v1/players/me", getMe, true},
    {"PATCH", "/v1/players/me", patchMe, true},
    {"GET", "/v1/players/me/stages", getMyStages, true},
    {"POST", "/v1/stages", postStage, true},
    {"GET", "/v1/stages", getStages, true},
    {"GET", "/v1/stages/{id}", getStage, true},
    {"DELETE", "/v1/stages/{id}", deleteStage, true},
    {"GET", "/v1/stages/{id}/document", getStageDocument, true},
    {"POST", "/v1/stages/{id}/plays", postPlay, true},
    {"GET", "/v1/daily", getDaily, true},
    {"POST", "/v1/daily/{date}/runs", postDailyRun, true},
    {"GET", "/v1/daily/{date}/ranking", getDailyRanking, true},
    {"GET", "/healthz", getHealth, false},
    {"GET", "/metrics", getMetrics, false},
};

// Shared by routeNames and handle, so the name a site request carries is one of the listed names.
constexpr const char* kSiteRoute = "GET site";

/// The segments of `path` (after its leading '/'), as views into it.
template <typename Text>
std::vector<std::string_view> segments(const Text& path) {
    // The views point into the caller's text, which has to outlive them: the patterns are
    // literals, and a request's path is held by its exchange.
    std::vector<std::string_view> out;
    const std::string_view all(path);
    size_t start = 1;
    // The bound includes the end, so a trailing slash yields an empty last segment: "/v1/stages/"
    // gives "v1", "stages" and "", which does not match "/v1/stages". The path "/" gives one empty
    // segment.
    while (start <= all.size()) {
        size_t end = all.find('/', start);
        if (end == std::string_view::npos) end = all.size();
        out.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

/// Each route's pattern split once into its segments, and its name.
struct RouteShape {
    std::vector<std::string_view> segments;
    std::string name;
};
const std::vector<RouteShape>& routeShapes() {
    // Built on the first call, which the language guards against concurrent threads. Entry i
    // belongs to row i of kRoutes, and handle relies on that.
    static const std::vector<RouteShape> all = [] {
        std::vector<RouteShape> out;
        for (const Route& r : kRoutes) out.push_back({segments(r.pattern), std::string(r.method) + " " + r.pattern});
        return out;
    }();
    return all;
}

/// Whether the path's segments `have` fit the pattern's `want`; the {…} parts
/// go into `params` only when they do.
bool matches(const std::vector<std::string_view>& want, const std::vector<std::string_view>& have,
             std::vector<std::string>* params) {
    // Equal counts mean a {…} part takes exactly one segment and cannot reach across a slash.
    if (want.size() != have.size()) return false;
    for (size_t i = 0; i < want.size(); ++i) {
        const std::string_view w = want[i], h = have[i];
        if (!w.empty() && w[0] == '{') {
            const std::string_view suffix = w.substr(w.find('}') + 1);
            // At least one character must remain for the parameter: with the suffix ".json",
            // "12.json" fits and ".json" alone does not. With no suffix this refuses an empty
            // segment.
            if (h.size() <= suffix.size() || h.substr(h.size() - suffix.size()) != suffix) return false;
        } else if (w != h) {
            return false;
        }
    }
    if (params) {
        params->clear();
        // The literal tail is cut off by length: "{n}.json" has 8 characters with "}" at index 2,
        // so 8 - 2 - 1 = 5 are dropped from "12.json", leaving "12".
        for (size_t i = 0; i < want.size(); ++i)
            if (!want[i].empty() && want[i][0] == '{')
                params->emplace_back(have[i].substr(0, have[i].size() - (want[i].size() - want[i].find('}') - 1)));
    }
    return true;
}

}  // namespace

Api::Api(Services services, RateLimiter& addressLimits, TrustedProxies proxies)
    : services_(services), addressLimits_(addressLimits), proxies_(std::move(proxies)) {
    // Points into this object, so a copied Api would refer to the replies of the first one; the
    // deleted copy operations prevent that.
    services_.stageReplies = &stageReplies_;
}

std::vector<std::string> Api::routeNames() {
    std::vector<std::string> names;
    for (const Route& r : kRoutes) names.push_back(std::string(r.method) + " " + r.pattern);
    names.push_back(kSiteRoute);
    return names;
}

// The target still carries its query, hence the second comparison with "?". A path such as
// "/v1/stages/ID/plays" matches neither form and gets the 4 KiB limit.
size_t Api::bodyLimit(const std::string& method, const std::string& target) {
    if (method == "GET" || method == "HEAD" || method == "DELETE") return 0;
    // An upload carries a document of up to 64 KiB, escaped inside a JSON string.
    if (method == "POST" && (target == "/v1/stages" || target.rfind("/v1/stages?", 0) == 0)) return 160 * 1024;
    return 4 * 1024;
}

void Api::handle(Request request, Exchange::Done done) {
    Target target;
    const bool wellFormed = Target::parse(request.target, target);
    // The client and the method are worked out before the request is moved into the exchange; from
    // then on its data is read through ex.
    std::string client = proxies_.clientOf(request.peer, request.header("x-forwarded-for"));
    const std::string method = request.method == "HEAD" ? "GET" : request.method;
    auto ex = std::make_shared<Exchange>(std::move(request), std::move(target), std::move(client), std::move(done),
                                         services_.metrics);
    if (!wellFormed) return ex->error(400, "bad_target", "the request's path is not well formed");

    const Route* route = nullptr;
    bool pathKnown = false;
    std::string allowed;
    const std::vector<std::string_view> path = segments(ex->target.path);
    // The loop goes on after a match to gather the methods for a 405: PUT on "/v1/stages" ends
    // with "POST, GET".
    for (size_t i = 0; i < std::size(kRoutes); ++i) {
        const Route& r = kRoutes[i];
        // Parameters are filled for the chosen row alone, so a later row that fits the same path
        // cannot overwrite them.
        const bool chosen = method == r.method && !route;
        if (!matches(routeShapes()[i].segments, path, chosen ? &ex->params : nullptr)) continue;
        pathKnown = true;
        allowed += (allowed.empty() ? "" : ", ") + std::string(r.method);
        if (chosen) {
            route = &r;
            ex->route = routeShapes()[i].name;
        }
    }
    // A path known under another method is not looked up among the files; it goes on to the 405.
    // HEAD requests get here as GET.
    if (!route && !pathKnown && method == "GET" && services_.site) {
        ex->route = kSiteRoute;
        bool served = false;
        ex->guarded([&] {
            std::optional<Reply> file = services_.site->serve(ex->target.path, ex->request);
            if (file) ex->finish(std::move(*file));
            served = file.has_value();
        });
        if (served) return;
    }
    if (!route) {
        if (pathKnown) return ex->error(405, "method_not_allowed", "this path takes " + allowed, {{"Allow", allowed}});
        return ex->error(404, "not_found", "nothing is at this path");
    }
    if (route->limited) {
        // Zero lets the request through; another value is the wait that goes out as Retry-After.
        if (int wait = addressLimits_.take(ex->client)) {
            services_.metrics.countRateLimited(false);
            return ex->error(429, "too_many_requests", "too many requests from this address; wait and try again",
                             {{"Retry-After", std::to_string(wait)}});
        }
    }
    // The handler receives the shared exchange, so it can outlive this call when a proof worker
    // replies later.
    ex->guarded([&] { route->handler(services_, ex); });
}

}  // namespace stageserver
