#pragma once
// What the game asks of the program that hosts it (on Android the host
// activity): sharing with a picture, opening a browser, analytics events and
// whether another app is installed.

#include <string>

class NativeHost {
public:
    virtual ~NativeHost() = default;
    /// Opens the share dialog of a social network (`service` 1 = Twitter) with
    /// a text and the picture at `imagePath`.
    virtual void openTweetDialogWithImage(const std::string& text, const std::string& imagePath,
                                          int service) = 0;
    /// Opens `url` in a browser (or the app that handles its scheme).
    virtual void openBrowser(const std::string& url) = 0;
    /// Sends one analytics event.
    virtual void sendEvent(const std::string& category, const std::string& action,
                           const std::string& label, int value) = 0;
    /// Non-zero when the app `package` is installed, 0 when not.
    virtual int getUrlSchemeEnabled(const std::string& package) = 0;
};
