#pragma once
// A request and its reply as the API sees them, apart from any HTTP library:
// the HTTP server fills a Request from the wire and writes the Reply back; the
// fuzz target and the tests build them directly.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace stageserver {

struct Request {
    std::string method;  ///< "GET", "POST", …
    std::string target;  ///< the path with its query, as sent
    /// Header fields with lower-case names; a field sent more than once holds its
    /// values joined with ", " in the order sent.
    std::map<std::string, std::string> headers;
    std::string body;
    std::string peer;  ///< the address of the other end of the connection

    /// The field `lowerName`, or "" when absent.
    const std::string& header(const std::string& lowerName) const;
};

struct Reply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    void setHeader(const std::string& name, const std::string& value);
    /// The field `name` (as set), or "" when absent.
    std::string header(const std::string& name) const;
};

/// A request's path and query, each query value percent-decoded.
struct Target {
    std::string path;
    std::map<std::string, std::string> query;
    /// Splits `target`; false when its path or query is not well formed.
    static bool parse(const std::string& target, Target& out);
};

}  // namespace stageserver
