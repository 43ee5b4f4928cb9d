#pragma once
// Small stateless helpers: text splitting and the localized string table
// "data/str.plist".

#include <string>

#include "engine/base/Value.h"

/// What the string table says about one key.
struct LocalizedText {
    std::string text;      ///< the text to show ("" when the key is missing)
    bool isBaseText = false;  ///< the base text was used (untranslated key or empty translation)
    bool useAppFont = false;  ///< dictionary 1 marks the key for the app's own font
    bool found = false;       ///< the key is in the table
};

class Utility {
public:
    /// The shared instance (the class holds no state).
    static Utility* getInstance();

    /// Splits `text` at every character of `delimiters`; empty fields stay, and
    /// the text after the last delimiter is always added ("a,,b" -> a, "", b).
    /// Each piece is a string value.
    static engine::ValueVector split(const std::string& text, const std::string& delimiters);
    /// The text for a message key in the device language (base text as the
    /// fallback); "" and a log line naming the key when the table lacks it.
    static std::string getLocalizedString(const std::string& key);
    /// The full lookup of a key, read afresh from the table.
    static LocalizedText lookUp(const std::string& key);
};
