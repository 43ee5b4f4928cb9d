// Server replies: the first byte says whether the exchange succeeded, the rest
// is the body. Exactly one callback runs, with an object, and the integer
// reader accepts whatever member the server sent.

#include <memory>

#include "FuzzSupport.h"
#include "services/HttpManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    engine::HttpResponse response;
    if (size > 0) {
        response.succeeded = (data[0] & 1) != 0;
        response.status = response.succeeded ? 200 : 500;
        response.body.assign(reinterpret_cast<const char*>(data) + 1, reinterpret_cast<const char*>(data) + size);
    }

    int calls = 0;
    Json::Value received;
    auto record = [&](Json::Value reply) {
        ++calls;
        received = std::move(reply);
    };
    auto request = std::make_shared<HttpManager>();
    request->setCustomResponseCallback(record, record);
    request->requestCallback(engine::HttpClient::instance(), response);

    fuzz::require(calls == 1, "exactly one callback runs");
    fuzz::require(received.isObject(), "a callback always receives an object");
    for (const char* key : {"error", "count", "json"}) {
        (void)HttpManager::intMember(received, key, -1);
    }
    return 0;
}
