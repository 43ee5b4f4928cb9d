// Writing the trace file.

#include "startup/TraceFile.h"

#include <json/writer.h>

#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "services/Trace.h"

bool TraceFile::open(const std::string& path, bool eachLine) {
    eachLine_ = eachLine;
    out_.open(path, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(out_);
}

void TraceFile::install() {
    // The three callbacks hold this object's address, so it must stay in place and outlive them
    // until uninstall.
    trace::setSink([this](const Json::Value& event) { write(event); });
    logSink_ = engine::addLogSink([this](const std::string& line) {
        Json::Value event(Json::objectValue);
        event["event"] = "log";
        event["text"] = line;
        write(event);
    });
    engine::HttpClient::instance().setSendObserver([this](const engine::HttpRequest& request) {
        Json::Value event(Json::objectValue);
        event["event"] = "http";
        event["url"] = request.url();
        write(event);
    });
}

void TraceFile::uninstall() {
    trace::setSink(nullptr);
    // -1 means no log sink is registered, so a second uninstall removes nothing.
    if (logSink_ >= 0) engine::removeLogSink(logSink_);
    logSink_ = -1;
    engine::HttpClient::instance().setSendObserver(nullptr);
}

void TraceFile::noticeScene(const engine::ScenePtr& running) {
    // The last scene is held weakly, so remembering it does not keep it alive; once it is gone,
    // lock() gives null and the running scene counts as new.
    if (!running || running == lastScene_.lock()) return;
    // Stored before the name check, so a nameless scene counts as seen too: going from A to a
    // nameless scene and back writes A twice.
    lastScene_ = running;
    const std::string& layer = running->name();  // each screen names its scene
    if (layer.empty()) return;
    Json::Value event(Json::objectValue);
    event["event"] = "scene";
    event["layer"] = layer;
    write(event);
}

void TraceFile::writeExit() {
    Json::Value event(Json::objectValue);
    event["event"] = "exit";
    write(event);
    out_.flush();
}

void TraceFile::write(const Json::Value& event) {
    // After a failed open or write the stream tests false and events are dropped.
    if (!out_) return;
    Json::Value line = event;
    // Set on a copy, as the caller's event is const; a "frame" already in the event is replaced.
    line["frame"] = Json::UInt64(engine::Director::instance().frameCount());
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    out_ << Json::writeString(builder, line) << '\n';
    if (eachLine_) out_.flush();
}
