// file:// replies: the path of the URL, read with the bounded file reader.

#include "engine/net/FileReply.h"

#include <strings.h>

#include "engine/base/PercentText.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {

constexpr const char* kFileScheme = "file://";
constexpr size_t kFileSchemeLength = 7;

/// The decoded path of a file URL ("file:///a%20b" -> "/a b"); "" when the
/// URL names a host other than localhost or decodes to a zero byte.
std::string pathOfFileUrl(const std::string& url) {
    std::string rest = url.substr(kFileSchemeLength);
    rest = rest.substr(0, rest.find_first_of("?#"));
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) return "";
    const std::string host = rest.substr(0, slash);
    if (!host.empty() && strcasecmp(host.c_str(), "localhost") != 0) return "";
    const std::string path = percentDecoded(rest.substr(slash));
    return path.find('\0') == std::string::npos ? path : "";
}

}  // namespace

bool isFileUrl(const std::string& url) {
    return url.size() >= kFileSchemeLength && strncasecmp(url.c_str(), kFileScheme, kFileSchemeLength) == 0;
}

HttpResponse readFileUrl(const std::string& url, size_t maxBodyBytes) {
    HttpResponse response;
    const std::string path = pathOfFileUrl(url);
    if (path.empty()) {
        response.error = "not a file URL of this machine: " + url;
        return response;
    }
    std::string body;
    const FileRead read = FileUtils::readFile(path, maxBodyBytes, body);
    if (read.status == FileRead::Status::TooLarge) {
        response.error = "reply too large";
    } else if (!read.ok()) {
        response.error = "cannot read " + path + ": " + read.error;
    } else {
        response.succeeded = true;
        response.body.assign(body.begin(), body.end());
    }
    return response;
}

}  // namespace engine
