/*
 * Each call from the game is offered to the trace and then forwarded to the calling thread's host.
 * The host is thread-local, so one installed on one thread is not seen by another and each thread
 * that needs its own must call setHost itself.
 */
#include "services/NativeCodeLauncher.h"

#include <initializer_list>

#include "services/RecordingHost.h"
#include "services/Trace.h"

namespace {

thread_local std::shared_ptr<NativeHost> tHost;

// {"event":"host","call":NAME,"args":[...]} for the trace.
void traceCall(const char* name, std::initializer_list<Json::Value> args) {
    // Without a sink the event is not built, though the caller has already made the argument
    // values.
    if (!trace::enabled()) return;
    Json::Value event;
    event["event"] = "host";
    event["call"] = name;
    Json::Value& list = event["args"] = Json::Value(Json::arrayValue);
    for (const Json::Value& arg : args) list.append(arg);
    trace::emit(event);
}

}  // namespace

void NativeCodeLauncher::setHost(std::shared_ptr<NativeHost> host) { tHost = std::move(host); }

NativeHost& NativeCodeLauncher::host() {
    // Covers both a thread that never set a host and one reset with nullptr, so the dereference
    // below is never null. A later setHost may destroy the host behind a kept reference.
    if (!tHost) tHost = std::make_shared<RecordingHost>();
    return *tHost;
}

void NativeCodeLauncher::openTweetDialogWithImage(const std::string& text, const std::string& imagePath,
                                                  int service) {
    traceCall("openTweetDialogWithImage", {text, imagePath, service});
    host().openTweetDialogWithImage(text, imagePath, service);
}

void NativeCodeLauncher::openBrowser(const std::string& url) {
    traceCall("openBrowser", {url});
    host().openBrowser(url);
}

void NativeCodeLauncher::sendEvent(const std::string& category, const std::string& action,
                                   const std::string& label, int value) {
    traceCall("sendEvent", {category, action, label, value});
    host().sendEvent(category, action, label, value);
}

int NativeCodeLauncher::getUrlSchemeEnabled(const std::string& package) {
    traceCall("getUrlSchemeEnabled", {package});
    return host().getUrlSchemeEnabled(package);
}
