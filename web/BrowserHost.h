#pragma once
// The page's host: links open in a new tab; sharing hands the text and the
// picture to the browser's share sheet (the Web Share API with files) where
// it has one, else offers the picture as a download and copies the text;
// analytics events go to the browser console only; the sibling game is never
// installed in a browser.

#include <cstddef>
#include <string>

#include "services/NativeHost.h"

class BrowserHost : public NativeHost {
public:
    /// The largest share picture handed to the browser: 64 MiB (a field
    /// picture compresses far below it).
    static constexpr size_t kMaxPictureBytes = 64u << 20;

    /// Shares the text with the picture at `imagePath` (a file of the game's
    /// data folder or resources); without the picture, the text alone.
    void openTweetDialogWithImage(const std::string& text, const std::string& imagePath,
                                  int service) override;
    /// Opens http and https URLs in a new tab; refuses (with a log line) the rest.
    void openBrowser(const std::string& url) override;
    /// Writes "analytics: " and the event as JSON to the console.
    void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                   int value) override;
    /// Always 0: a page cannot see installed apps.
    int getUrlSchemeEnabled(const std::string& package) override;
};
