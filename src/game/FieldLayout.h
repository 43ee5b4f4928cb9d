#pragma once
// The field every game screen shares: 640 × 1136 units, shown on a window of
// W × H design units by scaling the game layer by s = H / 1136 about the
// window centre. In the layer's own coordinates the field's bottom edge is at
// B = (H − 1136) / 2 and its top edge at T = (H + 1136) / 2.

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Director.h"

namespace field {

inline constexpr float kHeight = 1136;

/// The window (design) size W × H.
inline engine::Size window() { return engine::Director::instance().winSize(); }
/// The scale s = H / 1136 of the game layer; speeds and gravity in field units
/// are multiplied by it for the physics world.
inline float scale() { return window().height / kHeight; }
/// The field's top edge T and bottom edge B in the layer's coordinates.
inline float top() { return (window().height + kHeight) / 2; }
inline float bottom() { return (window().height - kHeight) / 2; }

/// A button 70 units from the field's left edge and 60 below its top edge, as
/// a menu position (relative to the window centre).
inline constexpr engine::Vec2 kCornerButton{70 - 320, kHeight / 2 - 60};
/// The green of the game's texts.
inline constexpr engine::Color4 kTextGreen{0, 255, 145, 255};

}  // namespace field
