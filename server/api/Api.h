#pragma once
// The request handling of pomu-server, apart from the wire: a request comes
// in, its client is found (through trusted proxies), the per-address limit is
// applied, the route is matched and its handler finishes the exchange. The
// page's files (--site) answer the GET requests that no route takes.

#include "api/Exchange.h"
#include "api/StageReplies.h"
#include "safety/ClientAddress.h"

namespace stageserver {

class Api {
public:
    Api(Services services, RateLimiter& addressLimits, TrustedProxies proxies);
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;

    /// Handles `request`; `done` gets the reply exactly once, on this thread
    /// or later on a proof worker.
    void handle(Request request, Exchange::Done done);

    /// The names requests are counted and logged under, one per route.
    static std::vector<std::string> routeNames();

    /// The most body bytes a request for `method` `target` may carry: bodies
    /// over it are refused with 413 before they are read.
    static size_t bodyLimit(const std::string& method, const std::string& target);

private:
    StageReplies stageReplies_;
    Services services_;
    RateLimiter& addressLimits_;
    TrustedProxies proxies_;
};

}  // namespace stageserver
