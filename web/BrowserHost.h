#pragma once
// The page's host: links open in a new tab; sharing hands the text and the
// picture to the browser's share sheet (the Web Share API with files) where
// it has one, else offers the picture as a download and copies the text;
// analytics events go to the browser console only; whether the sibling game
// counts as installed is the page's setting. The player's files (the stage editor's) are
// downloads when written and come from the browser's file picker; while there
// is unsaved work the browser asks before the page is closed or left.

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
    /// Opens http and https URLs in a new tab; a link of the sibling game's
    /// scheme opens its store page instead (a page cannot start an app);
    /// refuses (with a log line) the rest.
    void openBrowser(const std::string& url) override;
    /// False: the link's tab opens beside the game's, which plays on.
    bool linksLeaveTheGame() const override { return false; }
    /// Writes "analytics: " and the event as JSON to the console.
    void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                   int value) override;
    /// A page cannot see installed apps: the page's settings answer
    /// ("siblingInstalled", true when unset), so the rows and stages behind
    /// the sibling game are open in a browser unless a site closes them.
    int getUrlSchemeEnabled(const std::string& package) override;
    /// Writes a file straight in the data folder there (the page's storage
    /// keeps it: a stage made from MAKE); offers any other as a download
    /// named after the last part of `path`.
    bool writePlayerFile(const std::string& path, const std::string& bytes, std::string& error) override;
    bool canPickPlayerFiles() const override { return true; }
    /// Opens the browser's file picker; the file chosen is read and handed
    /// to `picked` at the next frame.
    void pickPlayerFile(const std::string& extensions, size_t maxBytes,
                        std::function<void(const PickedFile&)> picked) override;
    /// While true, leaving the page asks first (the browser's own question).
    void setUnsavedWork(bool unsaved) override;
};
