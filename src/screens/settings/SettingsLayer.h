#pragma once
// The settings screen, reached from the menu's gear: music and effects (the
// stage grid's sound switch), the language of the texts, the display name on
// the stage service, less motion, the colour-blind palette of the balls, the
// stage service's address, and erasing the save data after a confirmation.
// Each choice is kept at once (PlayerSettings, the sound switch) and applies
// from the next screen on; a new language rebuilds this screen in it. Back,
// Escape or the BACK button return to the menu. Every button is reached by
// touch, mouse, and the arrows and Enter of a keyboard or gamepad.

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "overlays/MenuPage.h"

class SettingsLayer : public MenuPage {
public:
    /// Scene tag of the settings layer.
    static constexpr int kTag = 923;
    /// The rows of the screen, top to bottom.
    enum class Row { Sound, Language, Name, Motion, Palette, Service, Erase, Back };
    /// The longest text the service address field takes.
    static constexpr size_t kMaxServiceUrlBytes = 2048;

    /// A scene holding a new settings layer with tag 923.
    static engine::ScenePtr createScene();
    /// The settings layer of a scene made by createScene, or nullptr.
    static std::shared_ptr<SettingsLayer> fromScene(const engine::ScenePtr& scene);
    /// A new, built layer.
    static std::shared_ptr<SettingsLayer> create();

    /// The button of `row`.
    engine::MenuItem* button(Row row) const;
    /// The text the screen shows for `row`'s choice (its button's, or the
    /// line under its name for the display name and the service).
    std::string shownValue(Row row) const;

    /// Music and effects on or off (the stage grid's switch).
    void toggleSound();
    /// The next language: the device's, then English, Japanese, Korean, Chinese.
    void nextLanguage();
    /// Less motion on or off.
    void toggleMotion();
    /// The colour-blind palette on or off.
    void togglePalette();
    /// Opens the field for a new display name.
    void changeName();
    /// Takes a typed display name: checked as the service checks it, then sent;
    /// the name changes when the service has taken it (its alert otherwise).
    void submitName(const std::string& typed);
    /// Opens the field for the stage service's address.
    void changeService();
    /// Takes a typed address: "" for the default, else an http or https URL
    /// (an alert otherwise, the old address kept).
    void submitService(const std::string& typed);
    /// Asks whether to erase the save data.
    void askErase();
    /// Erases the save data and starts the game afresh on the title screen.
    void erase();
    /// Back to the menu.
    void leave();

protected:
    void build() override;
    void layout() override;

private:
    /// Shows every choice as it now stands (and tells the trace).
    void refresh();
    /// Tells the trace what the screen shows ("settings": each choice).
    void traceChoices();
    /// Keeps the player's settings and hands them on (a write that fails is
    /// logged; the choice still holds for this run).
    void keep();
    void showMessage(const std::string& messageKey);
    void onKeyReleased(engine::KeyCode key);

    struct Line {
        Row row;
        LocalizedLabelPtr name;
        LocalizedLabelPtr value;  // under the name (display name, service), else nullptr
        engine::MenuItemPtr button;
    };
    std::vector<Line> lines_;
    const Line& line(Row row) const;
};
