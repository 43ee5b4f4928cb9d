#pragma once
// What the game asks of the program that hosts it (on Android the host
// activity): sharing with a picture, opening a browser, analytics events and
// whether another app is installed; for the stage editor, where the player's
// files go and come from (the disk, or a page's downloads and file picker).

#include <cstddef>
#include <functional>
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
    /// True when an opened link takes the player out of the game (a phone's
    /// browser takes the screen), so the game ends after it; false where the
    /// link opens beside the game (a page's new tab) and the game plays on.
    virtual bool linksLeaveTheGame() const { return true; }
    /// Sends one analytics event.
    virtual void sendEvent(const std::string& category, const std::string& action,
                           const std::string& label, int value) = 0;
    /// Non-zero when the app `package` is installed, 0 when not.
    virtual int getUrlSchemeEnabled(const std::string& package) = 0;

    // ---- the player's files (the stage editor); the defaults are the disk's ----
    /// Writes `bytes` as the player's file `path`. The default replaces the
    /// file atomically (engine::FileUtils::writeChosenFile: through links, its
    /// permissions kept, a read-only file refused); a page offers the bytes as
    /// a download named after the path's last part. False with `error` ("cannot
    /// write PATH: the reason") when it cannot.
    virtual bool writePlayerFile(const std::string& path, const std::string& bytes, std::string& error);
    /// True when pickPlayerFile lets the player choose a file (a page's file
    /// picker). The default: false (a file is named when the program starts).
    virtual bool canPickPlayerFiles() const { return false; }
    /// What pickPlayerFile hands back: the file's name (no folder) and bytes,
    /// or an error ("too large", "cannot be read") with the name.
    struct PickedFile {
        std::string name;
        std::string bytes;
        std::string error;
    };
    /// Lets the player choose a file whose name ends in one of the comma-
    /// separated `extensions` (".json,.csv") of at most `maxBytes`; `picked`
    /// runs later on the game's main thread with it, or never when the player
    /// chooses none. The default does nothing.
    virtual void pickPlayerFile(const std::string& extensions, size_t maxBytes,
                                std::function<void(const PickedFile&)> picked);
    /// Tells the host whether work would be lost if the program were closed
    /// now (a page then asks before it closes). The default ignores it.
    virtual void setUnsavedWork(bool /*unsaved*/) {}
    /// Tells the host that the editor now edits the file `path` (after Save
    /// As): a window takes its name as its title. The default ignores it.
    virtual void setEditedFile(const std::string& /*path*/) {}
};
