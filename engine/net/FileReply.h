#pragma once
// Private to the HTTP client: file:// URLs, read straight from the disk with
// the client's body limit.

#include <cstddef>
#include <string>

#include "engine/net/HttpClient.h"

namespace engine {

/// True for a file:// URL (the scheme in any case).
bool isFileUrl(const std::string& url);

/// The file a file:// URL names, as a reply: succeeded with the whole file
/// as body (status 0) when it is a regular file of at most `maxBodyBytes`;
/// "reply too large" when it is larger; failed when it is missing, not a
/// regular file (a named pipe or a device is refused without a wait) or the
/// URL names another host. Percent escapes in the path are decoded.
HttpResponse readFileUrl(const std::string& url, size_t maxBodyBytes);

}  // namespace engine
