#pragma once
// The program's settings: where the game server is, which game is the sibling
// game, and the store links. Read from a JSON file; every value has a built-in
// default, so a missing file changes nothing.

#include <cstddef>
#include <optional>
#include <string>

class Settings {
public:
    /// The calling thread's settings (defaults until `load` succeeds).
    static Settings& instance();

    /// Game server base URL; "" = the bundled stage folder (see `serverBase`).
    std::string serverBaseUrl;
    /// Where the bundled stage folder is when it is not the "server/" folder
    /// of the search paths (a web page's, beside the page); "" = that folder.
    std::string bundledServerUrl;
    /// Where the stage service of players' stages answers (pomu-server's
    /// /v1 API), ending in "/"; "" = the game server's base URL when that is
    /// an http or https URL (pomu-server answers both), else `originServiceUrl`.
    std::string stageServiceUrl;
    /// The stage service the player gave on the settings screen, over every
    /// other ("" = none; checked as `setStageServiceUrl` checks).
    std::string playerServiceUrl;
    /// The service used when the settings name none and the game server is
    /// not on the network: a web page's own origin, where `pomu-server --site`
    /// serves the page; "" (the desktop) = no service.
    std::string originServiceUrl;
    /// The sibling game's package name.
    std::string siblingPackage = "com.pomu.original";
    /// The sibling game's URL scheme, e.g. "pomu://": the start of the links
    /// that open it (see `linkSchemeFault` for what it may be).
    std::string siblingScheme = "pomu://";
    /// The sibling game's store page.
    std::string siblingStoreUrl = "https://play.google.com/store/apps/details?id=com.pomu.original";
    /// This game's store page.
    std::string storeUrl = "https://play.google.com/store/apps/details?id=com.pomu.plus";
    /// This game's review page.
    std::string reviewUrl = "https://play.google.com/store/apps/details?id=com.pomu.plus&reviewId=0";
    /// Whether the sibling game counts as installed where the host cannot
    /// look (a web page, which takes true when this is unset); the desktop
    /// looks for itself and ignores it.
    std::optional<bool> siblingInstalled;

    /// The largest settings file read: 1 MiB (a handful of URLs need far less).
    static constexpr size_t kMaxFileBytes = 1u << 20;
    /// Reads the settings file at `path`. A missing file keeps the defaults and
    /// returns true. A malformed file (or a bad value), one that is not a
    /// regular file or is larger than kMaxFileBytes returns false with `error`
    /// naming the path (and line); the defaults are kept then.
    bool load(const std::string& path, std::string& error);
    /// $XDG_CONFIG_HOME/pomu-plus/settings.json, else ~/.config/pomu-plus/settings.json.
    static std::string defaultPath();
    /// Restores every built-in default.
    void resetToDefaults();

    /// Sets the server base URL from outside input: http, https or file URLs
    /// without a NUL byte only, with a trailing "/" added when missing. False
    /// (with `error`) for anything else; the current value is kept then.
    bool setServerBaseUrl(const std::string& url, std::string& error);
    /// Sets the stage service's URL: http or https only, no NUL byte, a
    /// trailing "/" added. False (with `error`) otherwise; the value is kept then.
    bool setStageServiceUrl(const std::string& url, std::string& error);
    /// Sets `originServiceUrl` with the same checks.
    bool setOriginServiceUrl(const std::string& url, std::string& error);
    /// The stage service's base URL, ending in "/", or "" when there is none:
    /// the player's, else the settings', else as `stageServiceUrl` says.
    std::string stageService() const;
    /// Sets the bundled stage folder's URL with the same checks.
    bool setBundledServerUrl(const std::string& url, std::string& error);
    /// Why `prefix` cannot start the links handed to the browser, or "" when
    /// it can: it must begin with a URI scheme (a letter, then letters,
    /// digits, "+", "-" or ".") followed by ":", and not with a scheme that
    /// opens local content or runs code (file, data, javascript, ...).
    static std::string linkSchemeFault(const std::string& prefix);
    /// The base URL requests are made against, always ending in "/": the
    /// configured URL, else the bundled stage folder's URL when one is set,
    /// else "file://" + the absolute path of the packed "server/" folder
    /// (first search path that holds it) + "/".
    std::string serverBase() const;

private:
    /// `url` with a trailing "/" when it is an http, https or file URL
    /// without a NUL byte; false with `error` otherwise.
    static bool checkedBaseUrl(const std::string& url, std::string& out, std::string& error);
    /// The same for the stage service, which must be an http or https URL.
    static bool checkedServiceUrl(const std::string& url, std::string& out, std::string& error);
};
