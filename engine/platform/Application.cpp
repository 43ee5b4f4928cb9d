// Running the application on the director, and the device language.

#include "engine/platform/Application.h"

#include <cctype>
#include <cstdlib>

#include "engine/scene/Director.h"

namespace engine {

namespace {

// Returns a reference to a slot kept per thread, so run can swap the pointer in place and an
// application running on one thread isn't seen from another.
Application*& currentApplication() {
    thread_local Application* app = nullptr;
    return app;
}

// Kept per thread: a code set on one thread leaves currentLanguage on the others unchanged.
std::string& languageOverride() {
    thread_local std::string code;
    return code;
}

/// The locale the environment asks for: LC_ALL, LC_MESSAGES, LANG, first non-empty.
std::string environmentLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as unset, so the search goes on to the next
        // name.
        if (value && *value) return value;
    }
    return "";
}

/// The user's own choice of language, over the device's ("" = none).
std::string& preferredLanguage() {
    thread_local std::string code;
    return code;
}

}  // namespace

// Saves the thread's previous application and puts it back at the end, so a run nested inside
// another leaves the outer one current. When launching returns false the director never runs and
// the status is 1.
int Application::run() {
    Application*& current = currentApplication();
    Application* outer = current;
    current = this;
    int status = applicationDidFinishLaunching() ? Director::instance().run() : 1;
    current = outer;
    return status;
}

Application* Application::current() { return currentApplication(); }

// Works on the first two letters in any case: "ja_JP.UTF-8" and "JA" both give Japanese, while
// "eng" gives Other because its third character is a letter.
Language languageFromCode(const std::string& code) {
    if (code.size() < 2) return Language::Other;
    std::string prefix{char(std::tolower(static_cast<unsigned char>(code[0]))),
                       char(std::tolower(static_cast<unsigned char>(code[1])))};
    // Only a two-letter code, or one followed by a region or encoding, counts.
    if (code.size() > 2 && std::isalpha(static_cast<unsigned char>(code[2]))) return Language::Other;
    if (prefix == "en") return Language::English;
    if (prefix == "ja") return Language::Japanese;
    if (prefix == "ko") return Language::Korean;
    if (prefix == "zh") return Language::Chinese;
    if (prefix == "fr") return Language::French;
    if (prefix == "de") return Language::German;
    if (prefix == "es") return Language::Spanish;
    return Language::Other;
}

// The first non-empty source decides alone: a preferred code that isn't recognised gives Other and
// doesn't fall through to the override or the locale.
Language currentLanguage() {
    if (!preferredLanguage().empty()) return languageFromCode(preferredLanguage());
    const std::string& chosen = languageOverride();
    if (!chosen.empty()) return languageFromCode(chosen);
    std::string locale = environmentLocale();
    // The rfind from position 0 tests for a prefix, so "C.UTF-8" is English too; languageFromCode
    // would turn these locales into Other.
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return Language::English;
    return languageFromCode(locale);
}

// Other is reported as "en", so a locale such as "it_IT" can't be told from English here.
std::string currentLanguageCode() {
    switch (currentLanguage()) {
        case Language::Japanese: return "ja";
        case Language::Korean: return "ko";
        case Language::Chinese: return "zh";
        case Language::French: return "fr";
        case Language::German: return "de";
        case Language::Spanish: return "es";
        case Language::English:
        case Language::Other: break;
    }
    return "en";
}

void setLanguage(const std::string& code) { languageOverride() = code; }

void setPreferredLanguage(const std::string& code) { preferredLanguage() = code; }

}  // namespace engine
