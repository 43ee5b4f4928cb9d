#pragma once
// Private to the HTTP client: one blocking transfer over libcurl.

#include <atomic>
#include <cstddef>
#include <string>

#include "engine/net/HttpClient.h"

namespace engine {

/// Sends `transfer` (http or https; a file URL is read, without curl and only
/// when it is a regular file, whatever the method) and returns the outcome. Fails with
/// "reply too large" when the body passes the limit, fails when a time limit
/// passes, and gives up early once `abort` becomes true. Blocks; run it off
/// the engine thread.
HttpResponse performTransfer(const HttpTransfer& transfer, const HttpLimits& limits, const std::atomic<bool>& abort);

/// Loads libcurl when `url` needs it and it is not loaded yet, on the calling
/// thread, so the transfer itself starts at once; a library that cannot be
/// loaded shows in the transfer's reply.
void prepareTransfer(const std::string& url);

}  // namespace engine
