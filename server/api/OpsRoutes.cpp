// Health and metrics, for whoever runs the service.

#include "api/Routes.h"

namespace stageserver {

void getHealth(Services& services, const ExchangePtr& ex) {
    Json::Value reply(Json::objectValue);
    // The failure is caught here because it is the answer itself: the reply keeps its "status"
    // member and the failure is not counted as a database error.
    try {
        services.store.ping();
        reply["status"] = "ok";
        ex->json(200, reply);
    } catch (const DatabaseError&) {
        reply["status"] = "unavailable";
        ex->json(503, reply, {{"Retry-After", "1"}});
    }
}

void getMetrics(Services& services, const ExchangePtr& ex) {
    Reply reply;
    reply.setHeader("Content-Type", "text/plain; version=0.0.4");
    reply.setHeader("Cache-Control", "no-store");
    reply.body = services.metrics.text();
    // Sent through finish directly, since json() would set the JSON content type.
    ex->finish(std::move(reply));
}

}  // namespace stageserver
