// The game's own two requests: the number of additional stages and one
// additional stage's document, in the replies the game's client reads.

#include "api/Routes.h"

namespace stageserver {

namespace {
constexpr const char* kAdditionCache = "public, max-age=300";
}

void getAdditionCount(Services& services, const ExchangePtr& ex) {
    Json::Value reply(Json::objectValue);
    reply["count"] = services.store.additionCount();
    ex->json(200, reply, {{"Cache-Control", kAdditionCache}});
}

void getAddition(Services& services, const ExchangePtr& ex) {
    const std::string& n = ex->params[0];
    std::optional<std::string> document;
    if (!n.empty() && n.size() <= 9 && n.find_first_not_of("0123456789") == std::string::npos && n[0] != '0')
        document = services.store.additionDocument(std::stoi(n));
    if (!document) {
        // The game shows "NO_STAGES" for a reply whose "error" is not 0.
        Json::Value reply(Json::objectValue);
        reply["error"] = 1;
        ex->json(200, reply, {{"Cache-Control", "no-cache"}});
        return;
    }
    Json::Value reply(Json::objectValue);
    reply["json"] = *document;
    ex->json(200, reply, {{"Cache-Control", kAdditionCache}});
}

}  // namespace stageserver
