/*
 * Builds a reply's status line and header block as one string, ending in the blank line that comes
 * before the body. The length comes from the reply's body and the connection field from the
 * caller's flag, so values the reply itself carries for them are dropped.
 */
#include "http/WireReply.h"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/status.hpp>

#include <charconv>

namespace stageserver {

namespace http = boost::beast::http;

std::string wireReplyHead(const Reply& reply, bool keepAlive) {
    std::string out;
    out.reserve(256);
    out += "HTTP/1.1 ";
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, reply.status).ptr);
    out += ' ';
    const auto reason = http::obsolete_reason(http::int_to_status(unsigned(reply.status)));
    out.append(reason.data(), reason.size());
    out += "\r\nServer: pomu-server\r\n";
    const auto& fields = reply.headers;
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string& name = fields[i].first;
        // The length and the connection's end are the server's to say.
        if (boost::beast::iequals(name, "Content-Length") || boost::beast::iequals(name, "Connection") ||
            boost::beast::iequals(name, "Server"))
            continue;
        // The last of several fields whose names differ only in case wins: "etag" set after "ETag"
        // is the one written. Reply::setHeader matches exact names and would keep both.
        bool setAgain = false;
        for (size_t j = i + 1; j < fields.size() && !setAgain; ++j) setAgain = boost::beast::iequals(name, fields[j].first);
        if (setAgain) continue;
        out += name;
        out += ": ";
        out += fields[i].second;
        out += "\r\n";
    }
    if (!keepAlive) out += "Connection: close\r\n";
    out += "Content-Length: ";
    // Taken from reply.body, so the caller must not have moved the body out yet.
    out.append(digits, std::to_chars(digits, digits + sizeof digits, reply.body.size()).ptr);
    out += "\r\n\r\n";
    return out;
}

}  // namespace stageserver
