#include "services/PlayerStages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "services/DataManager.h"
#include "services/SaveKeys.h"
#include "text/StageId.h"
#include "text/Utility.h"

namespace {

/// A play as it waits in the save data: "ID", or "ID SIZE X AT" with the
/// clearing drop (17 digits: the numbers read back exactly).
std::string waitingText(const std::string& id, const std::optional<ServiceDrop>& clear) {
    if (!clear) return id;
    char numbers[80];
    std::snprintf(numbers, sizeof numbers, " %d %.17g %.17g", clear->size, clear->x, clear->at);
    return id + numbers;
}

struct WaitingPlay {
    std::string id;
    std::optional<ServiceDrop> clear;
};

/// A number of a waiting play: all of `text` read as a finite number.
std::optional<double> finiteNumber(const std::string& text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

/// A waiting play read back (the save file is outside input): an id in its
/// written form, and a drop of size 0–2 with finite numbers, or nothing.
std::optional<WaitingPlay> readWaitingPlay(const std::string& text) {
    const engine::ValueVector parts = Utility::split(text, " ");
    if (parts.size() != 1 && parts.size() != 4) return std::nullopt;
    WaitingPlay play{parts[0].asString(), std::nullopt};
    if (readStageId(play.id) != play.id) return std::nullopt;
    if (parts.size() == 1) return play;
    const std::string size = parts[1].asString();
    const std::optional<double> x = finiteNumber(parts[2].asString()), at = finiteNumber(parts[3].asString());
    if (size.size() != 1 || size[0] < '0' || size[0] > '2' || !x || !at) return std::nullopt;
    play.clear = ServiceDrop{size[0] - '0', *x, *at};
    return play;
}

/// Keeps a play that found no service, the oldest dropped beyond the limit.
void keepWaiting(const std::string& text) {
    DataManager* data = DataManager::getInstance();
    std::vector<std::string> waiting = data->getFileTexts(savekeys::kWaitingPlays);
    waiting.push_back(text);
    if (waiting.size() > PlayerStages::kMaxWaitingPlays)
        waiting.erase(waiting.begin(), waiting.end() - PlayerStages::kMaxWaitingPlays);
    data->setFileTexts(savekeys::kWaitingPlays, waiting);
}

/// Takes one waiting play off the list (the first of that text).
void forgetWaiting(const std::string& text) {
    DataManager* data = DataManager::getInstance();
    std::vector<std::string> waiting = data->getFileTexts(savekeys::kWaitingPlays);
    const auto it = std::find(waiting.begin(), waiting.end(), text);
    if (it == waiting.end()) return;
    waiting.erase(it);
    data->setFileTexts(savekeys::kWaitingPlays, waiting);
}

/// True while a waiting play is on its way (one at a time, in order).
bool sendingWaiting = false;

void logTaken(const std::string& id, const ServiceReply& reply, const char* when) {
    if (reply.ok()) {
        engine::logLine("the stage service counted a %splay of %s%s", when, id.c_str(),
                        reply.body["cleared"].isBool() && reply.body["cleared"].asBool() ? " and its clear" : "");
    } else {
        engine::logLine("the stage service did not take the %splay of %s (status %ld)", when, id.c_str(),
                        reply.status);
    }
}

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
    const std::optional<std::string> written = readStageId(id);
    if (!written) return;  // no stage the service could count
    StageService::reportPlay(*written, clear, [id = *written, clear](ServiceReply reply) {
        if (reply.kind == ServiceReply::Kind::Unreachable) {
            keepWaiting(waitingText(id, clear));
            engine::logLine("the stage service could not be reached; the play of %s waits to be sent", id.c_str());
            return;
        }
        logTaken(id, reply, "");
        if (reply.ok()) sendWaitingPlays();
    });
}

void PlayerStages::sendWaitingPlays() {
    if (sendingWaiting) return;
    for (const std::string& text : DataManager::getInstance()->getFileTexts(savekeys::kWaitingPlays)) {
        const std::optional<WaitingPlay> play = readWaitingPlay(text);
        if (!play) {
            engine::logLine("a waiting play that is none is dropped: %s", engine::logExcerpt(text, 60).c_str());
            forgetWaiting(text);
            continue;
        }
        sendingWaiting = true;
        StageService::reportPlay(play->id, play->clear, [text, id = play->id](ServiceReply reply) {
            sendingWaiting = false;
            if (reply.kind == ServiceReply::Kind::Unreachable) return;  // it waits for the next time
            forgetWaiting(text);
            logTaken(id, reply, "waiting ");
            sendWaitingPlays();
        });
        return;
    }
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
