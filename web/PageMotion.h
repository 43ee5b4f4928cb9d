#pragma once
// The browser's "prefers-reduced-motion" passed on to the game (Motion).

/// Follows the player's choice when it changed since the last call (call
/// every frame); says so on the log.
void followMotionPreference();
