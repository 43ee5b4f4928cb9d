/*
 * Appends each call, with its arguments turned into text, to one list in order of arrival; the
 * list grows until it is cleared.
 */
#include "services/RecordingHost.h"

void RecordingHost::openTweetDialogWithImage(const std::string& text, const std::string& imagePath,
                                             int service) {
    calls_.push_back({"openTweetDialogWithImage", {text, imagePath, std::to_string(service)}});
}

void RecordingHost::openBrowser(const std::string& url) { calls_.push_back({"openBrowser", {url}}); }

void RecordingHost::sendEvent(const std::string& category, const std::string& action,
                              const std::string& label, int value) {
    calls_.push_back({"sendEvent", {category, action, label, std::to_string(value)}});
}

int RecordingHost::getUrlSchemeEnabled(const std::string& package) {
    calls_.push_back({"getUrlSchemeEnabled", {package}});
    // The preset answer is the same for every package; the name is only recorded.
    return schemeAnswer_;
}
