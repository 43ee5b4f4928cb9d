#pragma once
// The one place where game code calls into its host. Static calls that
// forward to the calling thread's NativeHost (a RecordingHost, which launches
// nothing, until the program installs another).

#include <memory>
#include <string>

#include "services/NativeHost.h"

class NativeCodeLauncher {
public:
    /// Opens the share dialog with a text and a picture (`service` 1 = Twitter).
    static void openTweetDialogWithImage(const std::string& text, const std::string& imagePath,
                                         int service);
    /// Opens a URL in the browser.
    static void openBrowser(const std::string& url);
    /// Sends an analytics event (category, action, label, value).
    static void sendEvent(const std::string& category, const std::string& action,
                          const std::string& label, int value);
    /// Non-zero when the app `package` is installed.
    static int getUrlSchemeEnabled(const std::string& package);

    /// Installs the calling thread's host (nullptr restores a RecordingHost).
    static void setHost(std::shared_ptr<NativeHost> host);
    /// The calling thread's host.
    static NativeHost& host();
};
