/*
 * Builds the requests for the player's own stages and the texts shown about them. The three
 * requests differ in method, path and body, and each hands its callback on to
 * StageService::sendAsPlayer. The link functions build on one another: sharing joins the game's
 * link with the page's, while the shown link is one of the two.
 */
#include "services/MyStages.h"

#include "services/Settings.h"

void MyStages::publish(const std::string& document, const ServiceDrop& proof, StageService::Callback done) {
    StageService::sendAsPlayer(engine::HttpRequest::Method::Post, "v1/stages", publishBody(document, proof),
                               std::move(done));
}

void MyStages::list(StageService::Callback done) {
    StageService::sendAsPlayer(engine::HttpRequest::Method::Get,
                               "v1/players/me/stages?limit=" + std::to_string(kListLimit), "", std::move(done));
}

void MyStages::remove(const std::string& id, StageService::Callback done) {
    StageService::sendAsPlayer(engine::HttpRequest::Method::Delete, "v1/stages/" + id, "", std::move(done));
}

std::string MyStages::publishBody(const std::string& document, const ServiceDrop& proof) {
    Json::Value body(Json::objectValue);
    body["document"] = document;
    body["proof"] = StageService::dropJson(proof);
    return StageService::compact(body);
}

std::string MyStages::appLink(const std::string& id) { return "pomu-plus://stage/" + id; }

std::string MyStages::pageLink(const std::string& id) {
    const Settings& settings = Settings::instance();
    // The page's own origin wins over the stage service. The file name is joined on as is, so
    // either address has to end in a slash.
    const std::string origin = !settings.originServiceUrl.empty() ? settings.originServiceUrl : settings.stageService();
    return origin.empty() ? "" : origin + "index.html#stage/" + id;
}

std::string MyStages::shownLink(const std::string& id) {
    return Settings::instance().originServiceUrl.empty() ? appLink(id) : pageLink(id);
}

std::string MyStages::shareText(const std::string& id) {
    std::string text = "STAGE " + id + "\n" + appLink(id);
    if (const std::string page = pageLink(id); !page.empty()) text += "\n" + page;
    return text + "\n#POMU_PLUS";
}

std::string MyStages::refusalReason(const ServiceReply& reply) {
    const Json::Value& body = reply.body;
    // Looking up a member by name throws on a JSON array, string or number, so any other kind of
    // body ends here.
    if (!body.isObject()) return "";
    std::string reason = body["message"].isString() ? body["message"].asString() : "";
    const Json::Value& problems = body["problems"];
    // A message "invalid" with a first problem "no goal" gives "invalid: no goal"; either one
    // alone stands without the colon.
    if (problems.isArray() && !problems.empty() && problems[0].isObject() && problems[0]["message"].isString())
        reason += (reason.empty() ? "" : ": ") + problems[0]["message"].asString();
    // One line of plain text: the reply is outside input.
    for (char& c : reason)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    if (reason.size() > kMaxReasonBytes) {
        // Steps back to the first byte of a UTF-8 character: if one fills bytes 299 to 301, the
        // cut moves from 300 to 299 and drops it whole.
        size_t cut = kMaxReasonBytes;
        while (cut > 0 && (static_cast<unsigned char>(reason[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
        reason = reason.substr(0, cut) + "…";
    }
    return reason;
}
