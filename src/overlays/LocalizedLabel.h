#pragma once
// A label that looks its text up by message key and picks its font: drawn at
// twice the requested size and scaled by 0.5 so text stays sharp.

#include <memory>
#include <string>

#include "engine/scene/Label.h"

class LocalizedLabel : public engine::Label {
public:
    /// The font of keys marked for the app's own font.
    static constexpr const char* kAppFont = "font/HelveticaNeueThin.ttf";
    /// The app font's heavier face, drawn in its place where text is shown small.
    static constexpr const char* kAppSmallFont = "font/HelveticaNeueSmall.ttf";

    /// A label showing the text of `key` at `size`.
    static std::shared_ptr<LocalizedLabel> create(const std::string& key, float size);
    /// A label showing `text` as it stands, in the system font at `size`.
    static std::shared_ptr<LocalizedLabel> createWithString(const std::string& text, float size);

    /// Looks `key` up and sets the text and the font (`size` is the drawn size).
    void setLocalizedString(const std::string& key, int size);
    /// Chooses the font for the current text: the app font for English devices
    /// and for base-language text, else the system font.
    void setLocalizedFont(float size);
    /// True when the label shows base-language text.
    bool isBaseText() const { return isBaseText_; }

private:
    bool isBaseText_ = false;
};

using LocalizedLabelPtr = std::shared_ptr<LocalizedLabel>;
