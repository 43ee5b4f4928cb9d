#include "http/WireRequest.h"

#include <cctype>

namespace stageserver {

Request requestFromWire(boost::beast::http::request<boost::beast::http::string_body>&& message, const std::string& peer) {
    Request request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    for (const auto& field : message) {
        std::string name(field.name_string());
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        // A field sent more than once is one list, in the order sent (X-Forwarded-For
        // from a client and then from a proxy: the proxy's entry stays rightmost).
        auto [it, fresh] = request.headers.emplace(std::move(name), std::string(field.value()));
        if (!fresh) it->second += ", " + std::string(field.value());
    }
    request.body = std::move(message.body());
    request.peer = peer;
    return request;
}

}  // namespace stageserver
