// pomu-server's request handling: the input is the bytes of one HTTP request
// as a client would send them (routes, query, headers, JSON bodies), parsed
// by the server's own HTTP parser and handled by the API on a database in
// memory, proofs played by the real game. "@TOKEN@" in the input becomes a
// valid player's token, so the routes behind the token are reached too.

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>

#include <future>

#include "FuzzSupport.h"
#include "api/Api.h"
#include "http/WireRequest.h"
#include "ops/RequestLog.h"
#include "proof/ModelReferee.h"
#include "site/SiteFiles.h"
#include "store/Migrations.h"
#include "store/SqliteDatabase.h"

using namespace stageserver;
namespace http = boost::beast::http;

namespace {

struct Service {
    Service() {
        setLogOutput(nullptr);
        migrate(pool);
        Request made{"POST", "/v1/players", {}, "{\"name\":\"fuzz\"}", "127.0.0.1"};
        std::promise<Reply> reply;
        api.handle(made, [&](Reply r) { reply.set_value(std::move(r)); });
        const std::string body = reply.get_future().get().body;
        token = body.substr(body.find("\"token\":\"") + 9, 43);
    }
    ConnectionPool pool{std::make_unique<SqliteDatabase>(":memory:")};
    Store store{pool};
    ProofQueue proofs{modelReferees(), 1, 4};
    Metrics metrics{Api::routeNames()};
    RateLimiter addressLimits{RateRule{0, 0}}, tokenLimits{RateRule{0, 0}};
    SiteFiles site{POMU_RESOURCE_DIR};
    Api api{Services{store, proofs, metrics, tokenLimits, &site}, addressLimits,
            TrustedProxies({*AddressBlock::parse("127.0.0.0/8")})};
    std::string token;
};

}  // namespace

Service* service() {
    static Service* made = new Service;  // lives for the whole run, like the server
    return made;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    service();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Service* service = ::service();
    std::string input = fuzz::text(data, size);
    for (size_t at; (at = input.find("@TOKEN@")) != std::string::npos;) input.replace(at, 7, service->token);

    http::request_parser<http::string_body> parser;
    parser.header_limit(kHeaderLimit);
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    parser.eager(true);
    boost::beast::error_code ec;
    size_t used = parser.put(boost::asio::buffer(input), ec);
    if (!ec && parser.is_header_done() && !parser.is_done()) {
        parser.put_eof(ec);  // the input is the whole request
    }
    (void)used;
    if (ec || !parser.is_done()) return 0;
    const auto& header = parser.get();
    if (parser.get().body().size() > Api::bodyLimit(std::string(header.method_string()), std::string(header.target())))
        return 0;  // refused with 413 before it reaches the API
    std::promise<Reply> reply;
    service->api.handle(requestFromWire(parser.release(), "127.0.0.1"), [&](Reply r) { reply.set_value(std::move(r)); });
    const Reply answered = reply.get_future().get();
    if (answered.status < 200 || answered.status > 599) std::abort();
    return 0;
}
