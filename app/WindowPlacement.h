#pragma once
// The window's size and place on the screen, kept in the stored settings
// ("userDefaults.plist" in the data folder) from one run to the next: written
// when the game ends, read at start when --size does not choose a size.

#include <optional>

#include "engine/base/Geometry.h"

/// The stored-settings keys: the window's left and top edge on the screen and
/// its width and height, in screen points (whole numbers).
inline constexpr const char* kWindowXKey = "windowX";
inline constexpr const char* kWindowYKey = "windowY";
inline constexpr const char* kWindowWidthKey = "windowWidth";
inline constexpr const char* kWindowHeightKey = "windowHeight";

/// The smallest and largest side a stored window may have.
inline constexpr int kMinWindowSide = 64, kMaxWindowSide = 8192;

struct StoredWindow {
    engine::Size size;
    /// The top-left corner; nullopt when none was stored (the window is centred).
    std::optional<engine::Vec2> position;
};

/// The window of the last run, or nullopt when no size is stored or a side
/// lies outside kMinWindowSide .. kMaxWindowSide (an edited or damaged file).
std::optional<StoredWindow> storedWindow();
/// Stores `placement` (rounded to whole points) and flushes the stored settings.
void storeWindow(const engine::Rect& placement);
