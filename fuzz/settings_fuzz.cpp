// Settings files: any file content loads or is refused with a message; a
// refused file leaves every default in place, an accepted server URL ends in "/"
// and holds no NUL, and an accepted sibling scheme is one links may start with.
// The same bytes as the player's settings.json: every choice read is one the
// settings screen could make, and the text written reads back to the same.

#include <algorithm>
#include <fstream>

#include "FuzzSupport.h"
#include "services/PlayerSettings.h"
#include "services/Settings.h"
#include "text/DisplayName.h"

namespace {

void checkPlayerSettings(const std::string& text) {
    std::vector<std::string> problems;
    const PlayerSettings read = PlayerSettings::parse(text, problems);
    const std::vector<std::string>& codes = PlayerSettings::languages();
    fuzz::require(read.language.empty() || std::find(codes.begin(), codes.end(), read.language) != codes.end(),
                  "a language is one of the table's");
    fuzz::require(read.displayName.empty() || displayNameFault(read.displayName).empty(),
                  "a display name is one the service takes");
    fuzz::require(read.stageServiceUrl.empty() || ((read.stageServiceUrl.rfind("http://", 0) == 0 ||
                                                    read.stageServiceUrl.rfind("https://", 0) == 0) &&
                                                   read.stageServiceUrl.back() == '/'),
                  "a service address is an http or https URL ending in /");
    std::vector<std::string> again;
    const PlayerSettings back = PlayerSettings::parse(read.toJson(), again);
    fuzz::require(again.empty() && back.toJson() == read.toJson(), "the written choices read back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string path = fuzz::scratchDir() + "settings.json";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    checkPlayerSettings(std::string(reinterpret_cast<const char*>(data), size));
    Settings settings;
    std::string error;
    if (settings.load(path, error)) {
        fuzz::require(error.empty(), "an accepted file reports no error");
        fuzz::require(settings.serverBaseUrl.empty() || settings.serverBaseUrl.back() == '/',
                      "a configured server URL ends in /");
        fuzz::require(settings.serverBaseUrl.find('\0') == std::string::npos, "a server URL holds no NUL");
        fuzz::require(Settings::linkSchemeFault(settings.siblingScheme).empty(),
                      "the sibling scheme is a URI scheme that is not a local one");
    } else {
        const Settings defaults;
        fuzz::require(!error.empty(), "a refused file says why");
        fuzz::require(settings.serverBaseUrl == defaults.serverBaseUrl &&
                          settings.siblingPackage == defaults.siblingPackage &&
                          settings.siblingScheme == defaults.siblingScheme &&
                          settings.siblingStoreUrl == defaults.siblingStoreUrl &&
                          settings.storeUrl == defaults.storeUrl && settings.reviewUrl == defaults.reviewUrl,
                      "a refused file keeps the defaults");
    }
    return 0;
}
