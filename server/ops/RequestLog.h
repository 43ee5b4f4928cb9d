#pragma once
// One JSON line per answered request on standard output: when, from whom,
// the method, route and path, the status, the reply's size and how long it
// took. Header fields are never written, so no token reaches the log.

#include <cstdio>
#include <string>

namespace stageserver {

struct LoggedRequest {
    std::string client, method, route, path;
    int status = 0;
    size_t bytes = 0;
    double seconds = 0;
};

/// Where the lines go: standard output unless set; nullptr writes none.
void setLogOutput(std::FILE* out);

/// Writes `request` as one line (whole lines, whichever thread calls).
void logRequest(const LoggedRequest& request);

/// A line {"time":…,"event":EVENT,"message":…} for what is not a request.
void logEvent(const std::string& event, const std::string& message);

}  // namespace stageserver
