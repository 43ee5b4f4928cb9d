#pragma once
// The --trace file: one JSON object per line, each with the "frame" it
// happened in. It collects the game's own trace events (host calls, sound,
// points, alerts, attempts...) and adds what only the program sees: scene
// changes, requests sent, debug lines and the exit.

#include <json/value.h>

#include <fstream>
#include <string>

#include "engine/scene/Scene.h"

class TraceFile {
public:
    /// Opens (truncates) `path`; false when it cannot be written. With
    /// `eachLine`, every event is flushed as it is written (a console or a
    /// pipe sees it at once).
    bool open(const std::string& path, bool eachLine = false);
    /// Routes the game's trace events, the engine log and the HTTP client's
    /// sent requests of the calling thread into this file.
    void install();
    /// Stops routing (call before the file goes away).
    void uninstall();

    /// Writes {"event":"scene","layer":...} with the scene's name when the
    /// running scene is not the one seen last time (nothing for a scene
    /// without a name: each screen names the scenes it makes).
    void noticeScene(const engine::ScenePtr& running);
    /// Writes {"event":"exit"} and flushes.
    void writeExit();
    /// Writes one event with "frame" added.
    void write(const Json::Value& event);

private:
    std::ofstream out_;
    std::weak_ptr<engine::Scene> lastScene_;
    int logSink_ = -1;
    bool eachLine_ = false;
};
