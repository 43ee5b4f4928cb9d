#pragma once
// How much the screens move. A player who asks for less motion (on the
// settings screen, or through a browser's "prefers-reduced-motion", which the
// page passes on) sees nothing flash: the title's start prompt and logo glow
// slowly instead of blinking, a clear shows its last picture at once instead
// of the burst of frames, and overlays fade in instead of appearing at once.
// The rules' own timing (the countdown) never changes. One state per thread.

class Motion {
public:
    /// True when the player asked for less motion, either way.
    static bool reduced();
    /// Says whether the device (the browser) asks for less motion (screens
    /// built from now on follow it).
    static void setReduced(bool reduced);
    /// Says whether the player asked for less motion on the settings screen.
    static void setPlayerChoice(bool reduced);
    /// The player's own choice on the settings screen.
    static bool playerChoice();
    /// How long a step of a glow or blink of `seconds` lasts: as given, or
    /// three times as long with less motion.
    static float glow(float seconds);

    /// How much slower glows are with less motion.
    static constexpr float kSlowerGlow = 3;
};
