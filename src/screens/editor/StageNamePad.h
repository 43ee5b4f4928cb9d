#pragma once
// The pad on which a stage gets its name, over the editor: the name typed so
// far, keys of the characters a name may hold (A–Z, 0–9, "-" and a space)
// big enough for a thumb, one that takes back a character, "Cancel" and "OK".
// A keyboard types too (Backspace takes back, Enter is OK, Escape Cancel).
// Nothing under it takes a touch or a key while it shows.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"

class StageNamePad : public engine::Layer {
public:
    /// Tag of the pad in the editor's scene.
    static constexpr int kTag = 925;
    /// What receives the name when "OK" is pressed (nullopt for "Cancel"), once the pad has gone.
    using Done = std::function<void(std::optional<std::string>)>;

    /// A pad starting with `name`, its keys `unitsPerPixel` design units per pixel apart at least.
    static std::shared_ptr<StageNamePad> create(const std::string& name, float unitsPerPixel, Done done);
    StageNamePad(std::string name, float unitsPerPixel, Done done);

    const std::string& typed() const { return typed_; }
    /// Adds `c` when a name may hold it and has room (a–z as A–Z).
    void type(char c);
    /// Takes back the last character.
    void erase();
    /// "OK" and "Cancel": the pad goes and hands over what it holds.
    void finish(bool keep);
    /// The window rectangle of the key for `c` ('<' takes back, '!' is OK, '^' Cancel).
    std::optional<engine::Rect> keyRect(char c) const;

    void onExit() override;

private:
    struct Key {
        char c;
        engine::Rect rect;
    };
    void initialize();
    void showTyped();

    std::string typed_;
    float unitsPerPixel_;
    Done done_;
    std::vector<Key> keys_;
    engine::LabelPtr display_;
    bool finished_ = false;
};
