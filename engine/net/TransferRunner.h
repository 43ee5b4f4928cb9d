#pragma once
// Private to the HTTP client: what runs its transfers. The build picks one
// backend: curl/ (a worker thread, libcurl) or fetch/ (no threads, the
// browser's requests through emscripten_fetch, for the WebAssembly build).

#include <functional>
#include <memory>
#include <string>

#include "engine/net/HttpClient.h"

namespace engine {

class TransferRunner {
public:
    /// Receives the reply of one transfer; called at most once, from any thread.
    using Finish = std::function<void(HttpResponse)>;
    /// Stops: a transfer still running is given up and its `finish` is
    /// destroyed (on the calling thread) without being called.
    virtual ~TransferRunner() = default;
    /// Queues `transfer` under `limits`; transfers run one at a time, in order.
    virtual void run(HttpTransfer transfer, HttpLimits limits, Finish finish) = 0;
};

/// The backend this build has.
std::unique_ptr<TransferRunner> createTransferRunner();

}  // namespace engine
