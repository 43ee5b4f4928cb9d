#pragma once
// One JSON line per answered request on standard output: when, from whom,
// the method, route and path, the status, the reply's size and how long it
// took. Header fields are never written, so no token reaches the log.
// Request lines are handed to a writer thread, so a slow output never holds
// up the thread that answered: it writes what gathered since its last write
// at once, in the order the lines came.

#include <cstdio>
#include <string>
#include <string_view>

namespace stageserver {

struct LoggedRequest {
    std::string_view client, method, route, path;
    int status = 0;
    size_t bytes = 0;
    double seconds = 0;
};

/// Where the lines go: standard output unless set; nullptr writes none.
/// Lines still waiting are written to the old output first.
void setLogOutput(std::FILE* out);

/// Queues `request` as one line (whole lines, whichever thread calls). When
/// far more is waiting than the output takes, the caller waits for room.
void logRequest(const LoggedRequest& request);

/// Writes a line {"time":…,"event":EVENT,"message":…} for what is not a
/// request, after every line queued before it, and returns once it is out.
void logEvent(const std::string& event, const std::string& message);

/// Appends the text of `request`'s line at `millis` to `line`, without a line break.
void appendRequestLine(std::string& line, const LoggedRequest& request, int64_t millis);

}  // namespace stageserver
