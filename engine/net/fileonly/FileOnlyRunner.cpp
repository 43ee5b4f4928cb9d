// The transfers of a build without libcurl and without threads (WebAssembly):
// file:// URLs are read at once; any other URL fails. The reply still reaches
// the request at a following frame, because the client posts it.

#include "engine/net/FileReply.h"
#include "engine/net/TransferRunner.h"

namespace engine {

namespace {

class FileOnlyRunner final : public TransferRunner {
public:
    void run(std::string url, HttpLimits limits, Finish finish) override {
        if (isFileUrl(url)) {
            finish(readFileUrl(url, limits.maxBodyBytes));
            return;
        }
        HttpResponse response;
        response.error = "no HTTP transport in this build";
        finish(std::move(response));
    }
};

}  // namespace

std::unique_ptr<TransferRunner> createTransferRunner() { return std::make_unique<FileOnlyRunner>(); }

}  // namespace engine
