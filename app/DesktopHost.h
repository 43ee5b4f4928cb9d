#pragma once
// The desktop host: opens web pages with xdg-open, shares through the
// network's web share page, keeps analytics events in a local file and finds
// the sibling game among the installed desktop entries.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "services/NativeHost.h"

class DesktopHost : public NativeHost {
public:
    /// The programs it runs (looked up on PATH); tests point them elsewhere.
    struct Programs {
        std::string opener = "xdg-open";
        std::string userDir = "xdg-user-dir";
    };

    /// The largest share picture copied: 64 MiB (a field picture of the
    /// largest frame, 8192 pixels a side, compresses far below it).
    static constexpr size_t kMaxPictureBytes = 64u << 20;
    /// The bound of analytics.jsonl: 1 MiB, some 7000 events; past it the
    /// oldest events go.
    static constexpr size_t kMaxAnalyticsBytes = 1u << 20;

    DesktopHost() = default;
    explicit DesktopHost(Programs programs) : programs_(std::move(programs)) {}
    /// Collects the programs that have ended (without waiting for the others).
    ~DesktopHost() override;

    /// Opens the web share page with the URL-encoded text and copies the
    /// picture into the pictures folder as "pomu-plus-<epoch>.png" (an atomic
    /// write: nothing at the target that is not a regular file is replaced).
    void openTweetDialogWithImage(const std::string& text, const std::string& imagePath,
                                  int service) override;
    /// Opens http, https and sibling-scheme URLs (the sibling scheme only while
    /// it is a URI scheme that is not a local one, see
    /// Settings::linkSchemeFault); refuses (with a log line) the rest.
    void openBrowser(const std::string& url) override;
    /// Appends the event as one JSON line to writablePath() + "analytics.jsonl",
    /// replacing the file atomically and keeping it within kMaxAnalyticsBytes.
    void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                   int value) override;
    /// 1 when "<package>.desktop" is in an XDG applications folder or the
    /// sibling scheme's name is a command on PATH, else 0.
    int getUrlSchemeEnabled(const std::string& package) override;
    /// The window's title names the file ("FILE — Pomu+").
    void setEditedFile(const std::string& path) override;

    /// The folder shared pictures are copied to: `xdg-user-dir PICTURES`, else
    /// the data directory.
    std::string picturesFolder() const;
    /// Percent-encodes everything but unreserved characters (RFC 3986).
    static std::string urlEncode(const std::string& text);
    /// Waits until every program it started has ended.
    void waitForLaunched();

private:
    /// Runs a program with an argument vector (no shell), without waiting.
    bool launch(const std::vector<std::string>& argv);
    /// Collects ended programs; with `wait`, waits for all of them.
    void reapLaunched(bool wait);
    Programs programs_;
    std::vector<pid_t> launched_;
};
