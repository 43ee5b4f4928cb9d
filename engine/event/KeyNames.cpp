// The names of keys and gamepad inputs, and the key each gamepad input stands for.

#include <array>
#include <utility>

#include "engine/event/Events.h"

namespace engine {

namespace {

// Read in both directions, by keyName() and keyNamed(). The stated size must match the rows: a
// spare one would hold KeyCode::Unknown with a null name, which keyNamed() would then compare
// with. Letter keys are absent because their names are worked out from the order of the enum.
constexpr std::array<std::pair<KeyCode, const char*>, 23> kKeyNames{{
    {KeyCode::Back, "back"},
    {KeyCode::Enter, "enter"},
    {KeyCode::Space, "space"},
    {KeyCode::Left, "left"},
    {KeyCode::Right, "right"},
    {KeyCode::Up, "up"},
    {KeyCode::Down, "down"},
    {KeyCode::Pause, "pause"},
    {KeyCode::Digit0, "0"},
    {KeyCode::Digit1, "1"},
    {KeyCode::Digit2, "2"},
    {KeyCode::Digit3, "3"},
    {KeyCode::Digit4, "4"},
    {KeyCode::Digit5, "5"},
    {KeyCode::Digit6, "6"},
    {KeyCode::Digit7, "7"},
    {KeyCode::Digit8, "8"},
    {KeyCode::Digit9, "9"},
    {KeyCode::Delete, "delete"},
    {KeyCode::Undo, "undo"},
    {KeyCode::Redo, "redo"},
    {KeyCode::Save, "save"},
    {KeyCode::SaveAs, "saveas"},
}};

struct PadEntry {
    PadButton button;
    const char* name;
    KeyCode key;
};

// DpadLeft and StickLeft share a key, as do DpadRight and StickRight, so a key does not always
// lead back to one button.
constexpr std::array<PadEntry, 9> kPadButtons{{
    {PadButton::A, "a", KeyCode::Enter},
    {PadButton::B, "b", KeyCode::Back},
    {PadButton::Start, "start", KeyCode::Pause},
    {PadButton::DpadUp, "dpup", KeyCode::Up},
    {PadButton::DpadDown, "dpdown", KeyCode::Down},
    {PadButton::DpadLeft, "dpleft", KeyCode::Left},
    {PadButton::DpadRight, "dpright", KeyCode::Right},
    {PadButton::StickLeft, "stickleft", KeyCode::Left},
    {PadButton::StickRight, "stickright", KeyCode::Right},
}};

}  // namespace

int digitOfKey(KeyCode key) {
    // Needs Digit0 to Digit9 side by side in KeyCode: Digit7 gives 7, while Pause gives -1 and
    // Delete 10, both outside the range.
    const int offset = static_cast<int>(key) - static_cast<int>(KeyCode::Digit0);
    return offset >= 0 && offset <= 9 ? offset : -1;
}

char letterOfKey(KeyCode key) {
    const int offset = static_cast<int>(key) - static_cast<int>(KeyCode::LetterA);
    return offset >= 0 && offset < 26 ? char('A' + offset) : 0;
}

KeyCode keyOfLetter(char c) {
    // Small letters become capitals first, so 'c' and 'C' both end at LetterA + 2, which is
    // LetterC.
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return KeyCode::Unknown;
    return static_cast<KeyCode>(static_cast<int>(KeyCode::LetterA) + (c - 'A'));
}

KeyCode keyOfPadButton(PadButton button) {
    for (const PadEntry& entry : kPadButtons)
        if (entry.button == button) return entry.key;
    return KeyCode::Unknown;
}

const char* keyName(KeyCode key) {
    // A letter key is named by its small letter.
    static constexpr const char* kLetterNames[26] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                                     "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    // letterOfKey() returns 0 for other keys, which fails the test and falls through to the table;
    // LetterP gives 'P' and index 15.
    if (const char letter = letterOfKey(key)) return kLetterNames[letter - 'A'];
    for (const auto& [code, name] : kKeyNames)
        if (code == key) return name;
    return "";
}

KeyCode keyNamed(const std::string& name) {
    // Only a small letter is taken here: "7" is found in the table, and "P" matches nothing and
    // gives Unknown.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return keyOfLetter(name[0]);
    for (const auto& [code, known] : kKeyNames)
        if (name == known) return code;
    return KeyCode::Unknown;
}

const char* padButtonName(PadButton button) {
    for (const PadEntry& entry : kPadButtons)
        if (entry.button == button) return entry.name;
    return "";
}

PadButton padButtonNamed(const std::string& name) {
    for (const PadEntry& entry : kPadButtons)
        if (name == entry.name) return entry.button;
    // Also the answer for an empty name, as no row has one.
    return PadButton::None;
}

}  // namespace engine
