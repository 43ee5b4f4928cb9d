// file:// replies: the path of the URL, read with the bounded file reader.

#include "engine/net/FileReply.h"

#include <strings.h>

#include "engine/io/FileUtils.h"

namespace engine {

namespace {

constexpr const char* kFileScheme = "file://";
constexpr size_t kFileSchemeLength = 7;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// The decoded path of a file URL ("file:///a%20b" -> "/a b"); "" when the
/// URL names a host other than localhost or decodes to a zero byte.
std::string pathOfFileUrl(const std::string& url) {
    std::string rest = url.substr(kFileSchemeLength);
    rest = rest.substr(0, rest.find_first_of("?#"));
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) return "";
    const std::string host = rest.substr(0, slash);
    if (!host.empty() && strcasecmp(host.c_str(), "localhost") != 0) return "";
    std::string path;
    for (size_t i = slash; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 && hexValue(rest[i + 2]) >= 0) {
            path += static_cast<char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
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
