#pragma once
// Changing screens. Screens never include each other: each one asks this
// module for the next screen, and only its source file knows every screen.
// A new screen adds its way in here.

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

class MenuLayer;

class Navigation {
public:
    /// The scene a run starts on: the title, or stage `stage` as the stage
    /// grid opens it (0 for the title).
    static engine::ScenePtr firstScene(int stage);

    /// A game scene for stage `stage`: 1 to 4 on the tutorial, 5 to 50 from
    /// the level files, 51 and up the additional stage `stage - 50`.
    static engine::ScenePtr createGameScene(int stage);
    /// Replaces the running scene with the game on stage `stage`.
    static void toStage(int stage);

    /// Replaces the running scene with a new main menu.
    static void toMenu();
    /// Replaces the running scene with a new main menu that shows `message` in
    /// an error alert with one button captioned `caption`.
    static void toMenu(const std::string& message, const std::string& caption);

    /// Builds the main menu's pages onto `menu` (the stage select page, tag
    /// `MenuLayer::kStagePageTag`) and returns them in order. Each page tells
    /// the menu when a request of its own starts and ends.
    static std::vector<std::shared_ptr<engine::Layer>> addMenuPages(MenuLayer& menu);
};
