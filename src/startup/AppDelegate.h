#pragma once
// The application delegate: the start-up sequence, background and foreground,
// the energy catch-up and the cleared-stage hand-over from the host.

#include <functional>
#include <string>

#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"

class AppDelegate : public engine::Application {
public:
    AppDelegate();
    ~AppDelegate() override;

    /// The factory of the first scene (the title screen, or a stage for the
    /// desktop program's direct start). Must be set before `run`.
    void setFirstSceneFactory(std::function<engine::ScenePtr()> factory);

    /// Start-up: design resolution, sound, frame settings, splash flag, energy
    /// catch-up, first scene. Always reports success.
    bool applicationDidFinishLaunching() override;
    /// Stops the animation loop and pauses the music.
    void applicationDidEnterBackground() override;
    /// Restarts the animation loop, credits the energy gained and resumes music.
    void applicationWillEnterForeground() override;

    /// Credits one point per whole 30 s since "time" (capped at 100, never
    /// below 0), stamps "time" with now and shows the points on the gauge
    /// when it is built.
    static void calcPoint();

    /// Takes over a cleared-stage text from the host ("3+4+12"). Callable from
    /// any thread: the text is recorded on the game's main thread at its next
    /// frame. A text that arrives before start-up is kept until then.
    static void handOver(const std::string& text);
    /// The window's title: "Pomu+", or "FILE — Pomu+" while the editor edits
    /// the file named `editedFile` (its name without the folders).
    static std::string windowTitle(const std::string& editedFile = "");
    /// The smallest window (in points) on which every screen stays readable.
    static constexpr float kMinimumWindowWidth = 360, kMinimumWindowHeight = 640;

private:
    std::function<engine::ScenePtr()> firstSceneFactory_;
};
