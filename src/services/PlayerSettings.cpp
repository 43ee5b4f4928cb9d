/*
 * Turns the text of a settings file into a set of choices and back, and passes those choices on to
 * the parts of the program that follow them. Reading is lenient: parse starts from the defaults,
 * overwrites a choice only when its member passes its check, and collects a message for each one
 * that does not. Unknown members travel along in others_, from parse to toJson. The object is held
 * per thread, and load only fills it, so apply has to follow before the language, motion or
 * service address change.
 */
#include "services/PlayerSettings.h"

#include <json/writer.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/Application.h"
#include "services/HttpManager.h"
#include "services/Motion.h"
#include "services/Settings.h"
#include "text/DisplayName.h"

namespace {

// The members of the file.
const char* const kLanguage = "language";
const char* const kReducedMotion = "reducedMotion";
const char* const kColourBlind = "colourBlindPalette";
const char* const kDisplayName = "displayName";
const char* const kServiceUrl = "stageServiceUrl";

/// `value` as a bool into `out`; a problem named for `key` otherwise.
void readBool(const Json::Value& root, const char* key, bool& out, std::vector<std::string>& problems) {
    // An absent member is no problem to report: `out` keeps the default it came with.
    if (!root.isMember(key)) return;
    if (root[key].isBool()) {
        out = root[key].asBool();
    } else {
        problems.push_back(std::string("\"") + key + "\" must be true or false");
    }
}

/// `value` as a string into `out` when `fault` finds nothing wrong with it.
template <class Fault>
void readText(const Json::Value& root, const char* key, std::string& out, std::vector<std::string>& problems,
              Fault fault) {
    if (!root.isMember(key)) return;
    if (!root[key].isString()) {
        problems.push_back(std::string("\"") + key + "\" must be a string");
        return;
    }
    const std::string text = root[key].asString();
    // Empty text skips the check, since "" is a valid choice here (the device's language, no name,
    // the program's own service). On a fault `out` stays as it was.
    if (std::string why = text.empty() ? "" : fault(text); !why.empty()) {
        problems.push_back(std::string("\"") + key + "\": " + why);
        return;
    }
    out = text;
}

}  // namespace

const std::vector<std::string>& PlayerSettings::languages() {
    static const std::vector<std::string> codes = {"en", "ja", "ko", "zh"};
    return codes;
}

std::string PlayerSettings::serviceUrlFault(const std::string& typed, std::string& url) {
    if (typed.empty()) {
        url.clear();
        return "";
    }
    // A scratch Settings does the checking, so trying out an address leaves the shared instance
    // alone. On a fault `url` is not touched.
    Settings check;
    std::string why;
    if (!check.setStageServiceUrl(typed, why)) return why;
    url = check.stageServiceUrl;
    return "";
}

PlayerSettings& PlayerSettings::instance() {
    // Each thread has its own copy: what one thread loads or changes is not seen by another.
    thread_local PlayerSettings settings;
    return settings;
}

std::string PlayerSettings::path() { return engine::FileUtils::instance().writablePath() + kFileName; }

PlayerSettings PlayerSettings::parse(const std::string& text, std::vector<std::string>& problems) {
    PlayerSettings read;
    Json::Value root;
    const bool parsed = HttpManager::parseJson(text, root);
    if (!parsed || !root.isObject()) {
        problems.push_back(parsed ? "the settings are not a JSON object" : "the settings are not JSON");
        return read;
    }
    readText(root, kLanguage, read.language, problems, [](const std::string& code) {
        const auto& known = languages();
        return std::find(known.begin(), known.end(), code) == known.end()
                   ? "\"" + engine::escapeControlBytes(code) + "\" is none of en, ja, ko, zh"
                   : std::string();
    });
    readBool(root, kReducedMotion, read.reducedMotion, problems);
    readBool(root, kColourBlind, read.colourBlindPalette, problems);
    readText(root, kDisplayName, read.displayName, problems, displayNameFault);
    // Only the verdict counts here. The URL formed is dropped, because readText stores the text as
    // typed; the second call below replaces it with the checked form.
    readText(root, kServiceUrl, read.stageServiceUrl, problems, [](const std::string& typed) {
        std::string url;
        return serviceUrlFault(typed, url);
    });
    // Kept as the settings screen keeps it, with its "/".
    serviceUrlFault(std::string(read.stageServiceUrl), read.stageServiceUrl);
    Json::Value others(Json::objectValue);
    for (const std::string& name : root.getMemberNames()) {
        if (name != kLanguage && name != kReducedMotion && name != kColourBlind && name != kDisplayName &&
            name != kServiceUrl)
            others[name] = root[name];
    }
    // Kept as they will read back once written: a name or text that is not
    // UTF-8 is written as another one (two such names even as one), so the
    // file this writes reads back to what it holds.
    Json::Value kept;
    // If the rewritten members do not parse again, others_ stays the empty object and the choices
    // read above still stand.
    if (HttpManager::parseJson(Json::writeString(Json::StreamWriterBuilder(), others), kept) && kept.isObject())
        read.others_ = kept;
    return read;
}

std::string PlayerSettings::toJson() const {
    // The unknown members go in first and the choices are set over them. The two cannot clash
    // after parse, which leaves the five known names out of others_.
    Json::Value root = others_;
    root[kLanguage] = language;
    root[kReducedMotion] = reducedMotion;
    root[kColourBlind] = colourBlindPalette;
    root[kDisplayName] = displayName;
    root[kServiceUrl] = stageServiceUrl;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    return Json::writeString(writer, root) + "\n";
}

void PlayerSettings::load() {
    std::string text;
    const engine::FileRead read = engine::FileUtils::readFile(path(), kMaxFileBytes, text);
    // A missing file is not logged, unlike one that cannot be read. Either way the whole object is
    // replaced, so choices and unknown members from an earlier load do not linger.
    if (read.status == engine::FileRead::Status::Missing) {
        *this = PlayerSettings();
        return;
    }
    std::vector<std::string> problems;
    if (!read.ok()) {
        problems.push_back(read.error);
        *this = PlayerSettings();
    } else {
        *this = parse(text, problems);
    }
    for (const std::string& problem : problems)
        engine::logLine("%s: %s (the default is used)", kFileName, problem.c_str());
}

bool PlayerSettings::save() const { return engine::FileUtils::writeFileAtomic(path(), toJson()); }

void PlayerSettings::apply() const {
    engine::setPreferredLanguage(language);
    Motion::setPlayerChoice(reducedMotion);
    Settings::instance().playerServiceUrl = stageServiceUrl;
}

void PlayerSettings::reset() {
    *this = PlayerSettings();
    // Takes effect in the running program only; the file keeps its old text until save is called.
    apply();
}
