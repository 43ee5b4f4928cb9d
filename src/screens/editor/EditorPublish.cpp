// The editor's "Publish": the stage goes to the stage service with the drop
// that cleared it in a play-test as its proof; the alert then gives its id
// and link (and shares both links), the service's reason for a refusal, or says
// that the service cannot be reached.

#include <json/value.h>

#include "overlays/TarviAlert.h"
#include "overlays/TarviLoading.h"
#include "screens/editor/EditorLayer.h"
#include "services/MyStages.h"
#include "services/NativeCodeLauncher.h"
#include "services/Trace.h"
#include "text/StageId.h"
#include "text/Utility.h"

namespace {

/// The one-button alert over `host` titled "ERROR" with `message`.
void showError(engine::Node* host, const std::string& message) {
    auto alert = TarviAlert::getInstance();
    alert->showAlert(host);
    alert->setTitle(Utility::getLocalizedString("ERROR"));
    alert->setText(message, "OK");
    alert->setCallback([](int) {});
}

}  // namespace

std::function<void(bool, std::optional<TrialDrop>)> EditorLayer::keepClearing(std::shared_ptr<EditorSession> session) {
    const std::string stage = session->stage().text;
    return [session = std::move(session), stage](bool cleared, std::optional<TrialDrop> drop) {
        if (cleared && drop) session->setClearing({stage, *drop});
    };
}

bool EditorLayer::canPublish() const {
    return session_->kind() == EditorSession::Kind::Document && session_->clearingDrop().has_value();
}

void EditorLayer::publish() {
    if (!canPublish() || TarviAlert::isVisibleAlert()) return;
    const Drop drop = *session_->clearingDrop();
    changed("publish", true);
    TarviLoading::getInstance()->showLoadingWithCallback(this, nullptr);
    std::weak_ptr<EditorLayer> weak = std::static_pointer_cast<EditorLayer>(shared_from_this());
    MyStages::publish(session_->stage().text, ServiceDrop{drop.sizeTag, drop.x, drop.at}, [weak](ServiceReply reply) {
        TarviLoading::getInstance()->removeLoading();
        auto layer = weak.lock();
        if (!layer || !layer->isRunning()) return;
        const Json::Value& written = reply.body["id"];
        const std::optional<std::string> id =
            reply.ok() && written.isString() ? readStageId(written.asString()) : std::nullopt;
        Json::Value event;
        event["event"] = "publish";
        event["status"] = Json::Int64(reply.status);
        if (id) event["id"] = *id;
        trace::emit(event);
        if (id) {
            layer->status_ = Utility::getLocalizedString("PUBLISHED_ID") + *id;
            layer->buildPanel();
            auto alert = TarviAlert::getInstance();
            alert->showAlert(layer.get());
            alert->setTitle(Utility::getLocalizedString("PUBLISHED"));
            std::string links = MyStages::shownLink(*id);
            // The same stage was published before (by anyone): it keeps the id it had.
            const bool before = reply.body["created"].isBool() && !reply.body["created"].asBool();
            if (before) links += "\n" + Utility::getLocalizedString("PUBLISHED_BEFORE");
            alert->setText(Utility::getLocalizedString("PUBLISHED_ID") + *id + "\n" + links, "OK",
                           Utility::getLocalizedString("SHARE"));
            alert->setCallback([id = *id](int tag) {
                if (tag == TarviAlert::kLeftTag) NativeCodeLauncher::openTweetDialogWithImage(MyStages::shareText(id), "", 1);
            });
        } else if (reply.kind == ServiceReply::Kind::Refused || reply.kind == ServiceReply::Kind::NotFound) {
            const std::string reason = MyStages::refusalReason(reply);
            showError(layer.get(), Utility::getLocalizedString("PUBLISH_REFUSED") + (reason.empty() ? "" : "\n" + reason));
        } else {
            showError(layer.get(), Utility::getLocalizedString("SERVICE_UNREACHABLE"));
        }
    });
}
