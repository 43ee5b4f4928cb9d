/*
 * Resolves the libcurl functions by name at run time and hands out one process-wide table of them,
 * built by whichever caller asks first and only read after that.
 */
#include "engine/net/curl/CurlLibrary.h"

#include <memory>
#include <mutex>
#include <string>

#include "engine/base/SharedLibrary.h"

namespace engine {

namespace {

struct LoadedCurl {
    SharedLibrary library{"libcurl.so.4", "libcurl-gnutls.so.4"};
    CurlLibrary functions{};
    bool ok = false;

    LoadedCurl() {
        CurlLibrary& f = functions;
        library.bind(f.globalInit, "curl_global_init");
        library.bind(f.easyInit, "curl_easy_init");
        library.bind(f.easySetopt, "curl_easy_setopt");
        library.bind(f.easyGetinfo, "curl_easy_getinfo");
        library.bind(f.easyStrerror, "curl_easy_strerror");
        library.bind(f.easyCleanup, "curl_easy_cleanup");
        library.bind(f.multiInit, "curl_multi_init");
        library.bind(f.multiAddHandle, "curl_multi_add_handle");
        library.bind(f.multiPerform, "curl_multi_perform");
        library.bind(f.multiInfoRead, "curl_multi_info_read");
        library.bind(f.multiPoll, "curl_multi_poll");
        library.bind(f.multiRemoveHandle, "curl_multi_remove_handle");
        library.bind(f.multiCleanup, "curl_multi_cleanup");
        library.bind(f.slistAppend, "curl_slist_append");
        library.bind(f.slistFreeAll, "curl_slist_free_all");
        // The order matters: `globalInit` is called through a pointer bound above, so it runs only
        // once the library reports ok.
        ok = library.ok() && f.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    }
};

}  // namespace

// `why` is written only on failure; performTransfer passes its reply's error text here, which must
// stay empty on success.
const CurlLibrary* curlLibrary(std::string& why) {
    // Loaded once and kept to the end of the process: transfers on other
    // threads may still be using it while the program ends.
    static LoadedCurl* loaded = nullptr;
    static std::once_flag once;
    // Threads arriving during the load wait here until it ends, so `loaded` needs no lock below. A
    // failed load is kept too: later calls report it again without retrying.
    std::call_once(once, [] { loaded = new LoadedCurl(); });
    if (loaded->ok) return &loaded->functions;
    // With no error text from the library, the failure is put down to curl_global_init.
    why = "cannot load libcurl: " + (loaded->library.error().empty() ? std::string("curl_global_init failed")
                                                                     : loaded->library.error());
    return nullptr;
}

}  // namespace engine
