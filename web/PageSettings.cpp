#include "PageSettings.h"

#include <emscripten.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "services/Settings.h"

namespace {

// The address of the page's folder server/ ("https://example.org/game/server/"), malloc'd.
EM_JS(char*, pageServerUrl, (), {
    var url = new URL('server/', location.href).href;
    var size = lengthBytesUTF8(url) + 1;
    var copy = _malloc(size);
    stringToUTF8(url, copy, size);
    return copy;
});

// The page's own origin with a "/" ("https://example.org/"), malloc'd: where
// pomu-server --site answers the stage service beside the page.
EM_JS(char*, pageOriginUrl, (), {
    var url = location.origin + '/';
    var size = lengthBytesUTF8(url) + 1;
    var copy = _malloc(size);
    stringToUTF8(url, copy, size);
    return copy;
});

}  // namespace

void loadPageSettings() {
    Settings& settings = Settings::instance();
    std::string error;
    if (!settings.load("/settings.json", error)) std::cerr << "pomu-plus: " << error << " (using the default settings)\n";
    char* url = pageServerUrl();
    if (!settings.setBundledServerUrl(url, error)) std::cerr << "pomu-plus: " << error << "\n";
    std::free(url);
    // A page opened from a file has no origin to ask ("null/"): no service then.
    char* origin = pageOriginUrl();
    std::string ignored;
    settings.setOriginServiceUrl(origin, ignored);
    std::free(origin);
}
