#pragma once
// The application: what the director tells the game about its lifecycle, and
// the device language.

#include <string>

namespace engine {

class Application {
public:
    virtual ~Application() = default;
    /// Called once the platform and director are ready; return false to quit.
    virtual bool applicationDidFinishLaunching() = 0;
    /// The app went to the background (window minimised or hidden).
    virtual void applicationDidEnterBackground() = 0;
    /// The app came back to the foreground.
    virtual void applicationWillEnterForeground() = 0;

    /// Runs the application on the director until it ends; returns the exit status.
    int run();

    /// The calling thread's application (nullptr when none runs).
    static Application* current();
};

enum class Language { English, Japanese, Korean, Chinese, French, German, Spanish, Other };

/// The language texts are shown in: the user's preference (setPreferredLanguage)
/// when there is one, else the device language: the one set with setLanguage,
/// else from the locale variables LC_ALL, LC_MESSAGES and LANG (first
/// non-empty), else English.
Language currentLanguage();
/// The ISO 639-1 code of currentLanguage ("en", "ja", ...).
std::string currentLanguageCode();
/// Overrides the device language with an ISO 639-1 code ("" clears it).
void setLanguage(const std::string& code);
/// The language the user chose in the application, over the device's, as an
/// ISO 639-1 code ("" = the device's).
void setPreferredLanguage(const std::string& code);
/// Maps a locale or language code ("ja_JP.UTF-8", "ko", "zh-TW") to a language.
Language languageFromCode(const std::string& code);

}  // namespace engine
