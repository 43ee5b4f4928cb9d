/*
 * Keeps one set of settings per thread, fills it from a JSON file and answers which base URL the
 * game server and the stage service are reached at. load parses the text, reads the keys it knows
 * into a copy and assigns the copy back only when all of them pass, so the whole file applies or
 * none of it. Server and stage service URLs pass the same checks from the file as from the
 * setters. serverBase and stageService work out their answer afresh on each call, so a changed
 * field counts from the next one.
 */
#include "services/Settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <sstream>

#include <json/json.h>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The line of the first problem in jsoncpp's error text ("* Line 3, Column 5").
std::string firstErrorLine(const std::string& errors) {
    auto at = errors.find("Line ");
    if (at == std::string::npos) return "";
    auto end = errors.find(',', at);
    return errors.substr(at + 5, end == std::string::npos ? std::string::npos : end - at - 5);
}

// jsoncpp's error report on one line: "* Line 3, Column 15 Missing ':' ...".
std::string oneLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        const bool blank = c == '\n' || c == ' ' || c == '\t';
        // A blank at the start or after a kept space is dropped, so a line break plus indentation
        // shrinks to one space. At most one space can be left at the end, which is why a single
        // pop_back is enough.
        if (blank && (line.empty() || line.back() == ' ')) continue;
        line += blank ? ' ' : c;
    }
    if (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// "path:line" of a value, counted from its offset in the text.
std::string locate(const std::string& path, const std::string& text, const Json::Value& value) {
    // The offset is clamped to the text so that the loop can't read past its end.
    size_t offset = std::min<size_t>(static_cast<size_t>(value.getOffsetStart()), text.size());
    size_t line = 1;
    for (size_t i = 0; i < offset; ++i) line += text[i] == '\n';
    return path + ":" + std::to_string(line);
}

}  // namespace

Settings& Settings::instance() {
    // Each thread has its own object, so a load or a setter call on one thread doesn't show on
    // another.
    thread_local Settings settings;
    return settings;
}

// Assigning a fresh object also drops the URLs given through setters or written straight to the
// fields, not just those read from a file.
void Settings::resetToDefaults() { *this = Settings(); }

std::string Settings::defaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A variable that is set but empty counts as unset. Without HOME as well, the path is relative
    // to the working directory.
    if (config && *config) return std::string(config) + "/pomu-plus/settings.json";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config/pomu-plus/settings.json";
}

bool Settings::checkedBaseUrl(const std::string& url, std::string& out, std::string& error) {
    if (!startsWith(url, "http://") && !startsWith(url, "https://") && !startsWith(url, "file://")) {
        error = "server base URL must start with http://, https:// or file://: \"" +
                engine::escapeControlBytes(url) + "\"";
        return false;
    }
    // The transfer would stop at the NUL and fetch another URL than the one
    // the trace and the log show.
    if (url.find('\0') != std::string::npos) {
        error = "server base URL holds a NUL byte: \"" + engine::escapeControlBytes(url) + "\"";
        return false;
    }
    out = url.back() == '/' ? url : url + "/";
    return true;
}

// An empty string fails the scheme test, so this can't clear the URL; load does that itself for
// "".
bool Settings::setServerBaseUrl(const std::string& url, std::string& error) {
    return checkedBaseUrl(url, serverBaseUrl, error);
}

bool Settings::setStageServiceUrl(const std::string& url, std::string& error) {
    return checkedServiceUrl(url, stageServiceUrl, error);
}

bool Settings::setOriginServiceUrl(const std::string& url, std::string& error) {
    return checkedServiceUrl(url, originServiceUrl, error);
}

// The byte test works whether char is signed or not: a byte of 0x80 or more is either negative,
// and caught by the lower bound, or caught by the upper one.
bool Settings::checkedServiceUrl(const std::string& url, std::string& out, std::string& error) {
    // The service is spoken to over the network only: a file URL has no /v1.
    if (!startsWith(url, "http://") && !startsWith(url, "https://")) {
        error = "stage service URL must start with http:// or https://: \"" + engine::escapeControlBytes(url) + "\"";
        return false;
    }
    // A URL is written in printable ASCII (anything else percent-encoded):
    // a space or another byte would be sent as something else than it reads.
    if (std::any_of(url.begin(), url.end(), [](char c) { return c <= ' ' || c >= 0x7f; })) {
        error = "stage service URL holds a space or a byte outside printable ASCII: \"" +
                engine::escapeControlBytes(url) + "\"";
        return false;
    }
    // The scheme and NUL tests can't fail any more at this point; the call is made for the
    // trailing "/" and for storing the result.
    return checkedBaseUrl(url, out, error);
}

std::string Settings::stageService() const {
    if (!playerServiceUrl.empty()) return playerServiceUrl;
    if (!stageServiceUrl.empty()) return stageServiceUrl;
    if (startsWith(serverBaseUrl, "http://") || startsWith(serverBaseUrl, "https://")) return serverBaseUrl;
    return originServiceUrl;
}

bool Settings::setBundledServerUrl(const std::string& url, std::string& error) {
    return checkedBaseUrl(url, bundledServerUrl, error);
}

std::string Settings::linkSchemeFault(const std::string& prefix) {
    const size_t colon = prefix.find(':');
    const std::string scheme = prefix.substr(0, colon);
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto schemeChar = [&letter](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    };
    if (colon == std::string::npos || scheme.empty() || !letter(scheme[0]) ||
        !std::all_of(scheme.begin(), scheme.end(), schemeChar))
        return "must begin with a URI scheme and \":\" (such as \"pomu://\")";
    // Schemes ignore case, so "JavaScript:" has to match the lower-case list; the message still
    // shows the spelling given.
    std::string lower = scheme;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Schemes whose links show local files or data, or run script, in the browser.
    static const char* const kLocal[] = {"file", "data", "javascript", "vbscript", "about",
                                         "blob", "filesystem", "view-source", "jar"};
    for (const char* local : kLocal)
        if (lower == local) return "must not be the local scheme \"" + scheme + ":\"";
    return "";
}

bool Settings::load(const std::string& path, std::string& error) {
    std::string text;
    const engine::FileRead read = engine::FileUtils::readFile(path, kMaxFileBytes, text);
    if (read.status == engine::FileRead::Status::Missing) return true;  // no file: the defaults stand
    if (!read.ok()) {
        error = path + ": " + read.error;
        return false;
    }

    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    Json::Value root;
    std::string errors;
    std::istringstream stream(text);
    bool parsed = false;
    try {
        // The reader reports bad syntax through its result but too deep nesting by throwing; both
        // end in the one error branch below.
        parsed = Json::parseFromStream(builder, stream, &root, &errors);
    } catch (const std::exception& e) {  // nesting deeper than the reader allows
        errors = e.what();
    }
    if (!parsed) {
        std::string line = firstErrorLine(errors);
        error = path + (line.empty() ? "" : ":" + line) + ": malformed settings: " + oneLine(errors);
        return false;
    }
    // The reader also accepts an array or a plain value as the root, and the member lookups below
    // need an object.
    if (!root.isObject()) {
        error = locate(path, text, root) + ": settings must be a JSON object";
        return false;
    }

    // Read into a copy so that a bad value leaves every default in place.
    Settings next = *this;
    // Pairs a JSON key with the field it fills, so a further plain string setting needs only a new
    // row in the table.
    struct Field {
        const char* key;
        std::string Settings::*member;
    };
    const Field fields[] = {
        {"siblingPackage", &Settings::siblingPackage}, {"siblingScheme", &Settings::siblingScheme},
        {"siblingStoreUrl", &Settings::siblingStoreUrl}, {"storeUrl", &Settings::storeUrl},
        {"reviewUrl", &Settings::reviewUrl},
    };
    for (const Field& field : fields) {
        // An absent key keeps the value the object has now, which after an earlier load may not be
        // the default. A key present with null isn't skipped: it fails the string test.
        if (!root.isMember(field.key)) continue;
        const Json::Value& value = root[field.key];
        if (!value.isString()) {
            error = locate(path, text, value) + ": \"" + field.key + "\" must be a string";
            return false;
        }
        next.*field.member = value.asString();
    }
    if (root.isMember("siblingInstalled")) {
        const Json::Value& value = root["siblingInstalled"];
        if (!value.isBool()) {
            error = locate(path, text, value) + ": \"siblingInstalled\" must be true or false";
            return false;
        }
        next.siblingInstalled = value.asBool();
    }
    // Checked only when the file gives the key. An empty scheme is refused here, as it has no
    // colon.
    if (root.isMember("siblingScheme")) {
        if (std::string fault = linkSchemeFault(next.siblingScheme); !fault.empty()) {
            error = locate(path, text, root["siblingScheme"]) + ": \"siblingScheme\" " + fault;
            return false;
        }
    }
    // The URLs: "" for none, else checked as their setters check them.
    struct UrlField {
        const char* key;
        std::string Settings::*member;
        bool (Settings::*set)(const std::string&, std::string&);
    };
    // Each row names the setter too, so the file can't bring in a URL that the setter would
    // refuse.
    const UrlField urls[] = {
        {"serverBaseUrl", &Settings::serverBaseUrl, &Settings::setServerBaseUrl},
        {"stageServiceUrl", &Settings::stageServiceUrl, &Settings::setStageServiceUrl},
    };
    for (const UrlField& field : urls) {
        if (!root.isMember(field.key)) continue;
        const Json::Value& value = root[field.key];
        std::string why;
        if (!value.isString()) {
            error = locate(path, text, value) + ": \"" + field.key + "\" must be a string";
            return false;
        }
        // The setters refuse "", so an empty value, meaning none, is cleared directly. The setter
        // runs on the copy, which is thrown away on failure.
        if (value.asString().empty()) {
            (next.*field.member).clear();
        } else if (!(next.*field.set)(value.asString(), why)) {
            error = locate(path, text, value) + ": " + why;
            return false;
        }
    }
    *this = next;
    return true;
}

std::string Settings::serverBase() const {
    if (!serverBaseUrl.empty()) return serverBaseUrl;
    if (!bundledServerUrl.empty()) return bundledServerUrl;
    for (const std::string& dir : engine::FileUtils::instance().searchPaths()) {
        std::error_code ec;
        std::filesystem::path folder = std::filesystem::path(dir) / "server";
        // With the error code, a search path that can't be examined counts as not holding the
        // folder instead of throwing.
        if (std::filesystem::is_directory(folder, ec)) {
            std::string absolute = std::filesystem::absolute(folder, ec).lexically_normal().string();
            if (absolute.back() != '/') absolute += '/';
            return "file://" + absolute;
        }
    }
    // No search path holds the folder, so the URL points below the working directory, whether or
    // not a folder exists there.
    return "file://" + std::filesystem::absolute("server").lexically_normal().string() + "/";
}
