#pragma once
// Private to the HTTP client: libcurl, loaded on the first transfer over the
// network (file:// replies never need it).

#include <curl/curl.h>

#include <string>

namespace engine {

/// The libcurl functions the client calls.
struct CurlLibrary {
    decltype(&curl_global_init) globalInit;
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_getinfo) easyGetinfo;
    decltype(&curl_easy_strerror) easyStrerror;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_multi_init) multiInit;
    decltype(&curl_multi_add_handle) multiAddHandle;
    decltype(&curl_multi_perform) multiPerform;
    decltype(&curl_multi_info_read) multiInfoRead;
    decltype(&curl_multi_poll) multiPoll;
    decltype(&curl_multi_remove_handle) multiRemoveHandle;
    decltype(&curl_multi_cleanup) multiCleanup;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
};

/// libcurl, loaded and initialised once per process (any thread may ask);
/// nullptr when it cannot be loaded, with the reason in `why`.
const CurlLibrary* curlLibrary(std::string& why);

}  // namespace engine
