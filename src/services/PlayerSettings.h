#pragma once
// The choices the player makes on the settings screen, kept in "settings.json"
// in the data folder (beside the save file, so that erasing the data forgets
// them too): the language, less motion, the colour-blind palette, the display
// name the stage service took last and the stage service's address. Music and
// effects stay the sound switch of the stored settings ("isPlaySound", which
// the stage grid's button shows): SoundManager keeps it.
//
// The file is outside input: a member that is missing or does not read takes
// its default (with a log line) and the others stand; members this version
// does not know are written back as they were.

#include <json/value.h>

#include <string>
#include <vector>

class PlayerSettings {
public:
    /// The file's name in the data folder.
    static constexpr const char* kFileName = "settings.json";
    /// The largest file read (a few short texts need far less).
    static constexpr size_t kMaxFileBytes = 64u << 10;
    /// The languages of the string table, by their codes.
    static const std::vector<std::string>& languages();

    /// The language texts are shown in: one of `languages()`, "" = the device's.
    std::string language;
    /// Less motion: no flashing, slower glows (Motion).
    bool reducedMotion = false;
    /// The game screen's balls in the palette whose hit and untouched balls
    /// differ in lightness and pattern, not only in hue.
    bool colourBlindPalette = false;
    /// The display name the stage service took last ("" = none).
    std::string displayName;
    /// The stage service's base URL the player gave (http or https, ending in
    /// "/"); "" = the one the program's settings give.
    std::string stageServiceUrl;

    /// A stage service's address as the player gives it: "" for the
    /// program's, else an http or https URL (checked as the settings file's
    /// are), kept in `url` with a trailing "/". "" when it can be one, else why not.
    static std::string serviceUrlFault(const std::string& typed, std::string& url);

    /// The calling thread's choices (defaults until `load`).
    static PlayerSettings& instance();
    /// The file's path: the data folder's "settings.json".
    static std::string path();
    /// The choices in `text` (a JSON object); each problem is added to `problems`.
    static PlayerSettings parse(const std::string& text, std::vector<std::string>& problems);
    /// The file's text: every choice, and the members kept from the file read.
    std::string toJson() const;

    /// Reads the file (a missing one gives the defaults); logs each problem.
    void load();
    /// Writes the file atomically; false when it could not be written.
    bool save() const;
    /// Hands the choices to what follows them: the language of the texts,
    /// Motion, the stage service's address.
    void apply() const;
    /// Back to every default (what a fresh install has), applied.
    void reset();

private:
    /// Members of the file read that this version does not know.
    Json::Value others_{Json::objectValue};
};
