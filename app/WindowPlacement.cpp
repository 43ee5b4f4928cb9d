/*
 * Carries the window's rectangle between runs through the shared stored settings, as four whole
 * numbers. Reading checks the size first and treats the position as optional, so a usable size
 * survives a missing corner.
 */
#include "WindowPlacement.h"

#include <climits>
#include <cmath>

#include "engine/io/UserDefaults.h"

std::optional<StoredWindow> storedWindow() {
    const engine::UserDefaults& defaults = engine::UserDefaults::instance();
    const int width = defaults.getInt(kWindowWidthKey, 0), height = defaults.getInt(kWindowHeightKey, 0);
    auto fits = [](int side) { return side >= kMinWindowSide && side <= kMaxWindowSide; };
    // A missing side reads as 0, which is below the minimum, so it is refused like a damaged one.
    if (!fits(width) || !fits(height)) return std::nullopt;
    StoredWindow window{engine::Size(float(width), float(height)), std::nullopt};
    // INT_MIN stands for a missing corner: no screen reaches that far.
    const int x = defaults.getInt(kWindowXKey, INT_MIN), y = defaults.getInt(kWindowYKey, INT_MIN);
    // Both coordinates are needed; with just one stored, the position stays empty.
    if (x != INT_MIN && y != INT_MIN) window.position = engine::Vec2(float(x), float(y));
    return window;
}

void storeWindow(const engine::Rect& placement) {
    engine::UserDefaults& defaults = engine::UserDefaults::instance();
    // lround rounds halves away from zero: 99.5 becomes 100 and -0.5 becomes -1.
    defaults.setInt(kWindowXKey, int(std::lround(placement.origin.x)));
    defaults.setInt(kWindowYKey, int(std::lround(placement.origin.y)));
    defaults.setInt(kWindowWidthKey, int(std::lround(placement.size.width)));
    defaults.setInt(kWindowHeightKey, int(std::lround(placement.size.height)));
    defaults.flush();
}
