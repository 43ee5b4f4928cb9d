#include "services/PlayerStages.h"

#include <memory>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "services/DataManager.h"
#include "services/SaveKeys.h"
#include "text/StageId.h"

namespace {

std::optional<std::string> documentPath(const std::string& id) {
    const std::optional<std::string> written = readStageId(id);
    if (!written) return std::nullopt;
    return engine::FileUtils::instance().writablePath() + "stages/" + *written + ".json";
}

}  // namespace

std::optional<std::string> PlayerStages::keptDocument(const std::string& id) {
    const std::optional<std::string> path = documentPath(id);
    if (!path) return std::nullopt;
    std::string text;
    if (!engine::FileUtils::readFile(*path, kMaxDocumentBytes, text).ok() || text.empty()) return std::nullopt;
    return text;
}

bool PlayerStages::keepDocument(const std::string& id, const std::string& document) {
    const std::optional<std::string> path = documentPath(id);
    return path && document.size() <= kMaxDocumentBytes && engine::FileUtils::writeFileAtomic(*path, document);
}

bool PlayerStages::isCleared(const std::string& id) {
    for (const std::string& cleared : DataManager::getInstance()->getFileTexts(savekeys::kClearedPlayerStages))
        if (cleared == id) return true;
    return false;
}

void PlayerStages::markCleared(const std::string& id) {
    if (readStageId(id)) DataManager::getInstance()->addFileText(savekeys::kClearedPlayerStages, id);
}

void PlayerStages::recordAttempt(const std::string& id, bool cleared, const std::optional<ServiceDrop>& clear) {
    if (cleared) markCleared(id);
    StageService::reportPlay(id, clear, [id](ServiceReply reply) {
        if (reply.ok()) {
            engine::logLine("the stage service counted a play of %s%s", id.c_str(),
                            reply.body["cleared"].isBool() && reply.body["cleared"].asBool() ? " and its clear" : "");
        } else {
            engine::logLine("the stage service did not take the play of %s (status %ld)", id.c_str(), reply.status);
        }
    });
}

void PlayerStages::open(const std::string& id, std::function<void(Opened)> done) {
    std::optional<std::string> kept = keptDocument(id);
    if (kept || !readStageId(id)) {  // an id that is none is no stage the service has
        const ServiceReply::Kind why = kept ? ServiceReply::Kind::Ok : ServiceReply::Kind::NotFound;
        engine::Director::instance().mainThreadQueue()->post([done, kept, why] { done(Opened{kept, why}); });
        return;
    }
    StageService::fetchStage(id, [id, done](ServiceReply reply) {
        const Json::Value& document = reply.body["document"];
        if (!reply.ok() || !document.isString() || document.asString().empty()) {
            done(Opened{std::nullopt, reply.ok() ? ServiceReply::Kind::Unreachable : reply.kind});
            return;
        }
        keepDocument(id, document.asString());
        done(Opened{document.asString(), ServiceReply::Kind::Ok});
    });
}
