#pragma once
// The page's files (the web build's folder) served the way docs/web.md has
// nginx serve them: the same content types, gzip for the same types from
// 1 KiB up, "no-cache" (so browsers revalidate, and get 304 when unchanged),
// the service worker never kept, the bundled stages kept five minutes.
// Only regular files below the folder are served; nothing else is reachable.

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "http/Message.h"

namespace stageserver {

class SiteFiles {
public:
    /// Serves the folder `root` (which must exist).
    explicit SiteFiles(const std::string& root);

    /// The reply for GET `path` (decoded, from the request's target), or
    /// nullopt when no file of the site is there.
    std::optional<Reply> serve(const std::string& path, const Request& request) const;

private:
    struct Packed {
        int64_t modified = 0;
        std::string gzip;
    };
    std::string root_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, Packed> packed_;  ///< gzip copies made once per file version
};

/// `data` compressed in the gzip format (level 6).
std::string gzipped(const std::string& data);

}  // namespace stageserver
