#pragma once
// The field every game screen shares: 640 × 1136 units, shown on a window of
// W × H design units by scaling the game layer by s about the window centre.
// s = H / 1136 on a window of 9:16 or wider, so the field fills the window's
// height; on a narrower window (a phone of 19.5:9 or 20:9) s = W / 640, so the
// field keeps its whole width and the window has a margin above and below it.
// In the layer's own coordinates the field's bottom edge is at
// B = (H − 1136) / 2 and its top edge at T = (H + 1136) / 2.

#include <algorithm>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Director.h"
#include "layout/FieldPhysics.h"

namespace field {

/// The window (design) size W × H.
inline engine::Size window() { return engine::Director::instance().winSize(); }
/// How high the field shows on the window, in window units: H, or 1136 × W / 640
/// when the window is narrower than 9:16.
inline float shownHeight() {
    const engine::Size w = window();
    return std::min(w.height, kHeight * w.width / kWidth);
}
/// The scale s = min(W / 640, H / 1136) of the game layer; speeds and gravity
/// in field units are multiplied by it for the physics world.
inline float scale() { return shownHeight() / kHeight; }
/// The field's top edge T and bottom edge B in the layer's coordinates.
inline float top() { return (window().height + kHeight) / 2; }
inline float bottom() { return (window().height - kHeight) / 2; }
/// The window's bottom edge in the layer's coordinates: 0, or below the
/// field's bottom edge B when the window is wider than 9:16.
inline float windowBottom() { return window().height / 2 - window().height / (2 * scale()); }
/// The part of the window the field's 640 units of width span, over the
/// window's whole height: the whole window unless it is wider than 9:16.
inline engine::Rect fieldColumn() {
    const engine::Size w = window();
    const float width = kWidth * scale();
    return {(w.width - width) / 2, 0, width, w.height};
}
/// The height of the window's strip above the field (and of the one below it)
/// in field units: 0 on a window of 9:16 or wider.
inline float margin() { return (window().height - shownHeight()) / 2 / scale(); }

/// A button 70 units from the field's left edge and 60 below its top edge, as
/// a menu position (relative to the window centre).
inline constexpr engine::Vec2 kCornerButton{70 - 320, kHeight / 2 - 60};
/// The green of the game's texts.
inline constexpr engine::Color4 kTextGreen{0, 255, 145, 255};

}  // namespace field
