#pragma once
// What the alert and the loading overlay share: their placement on the host
// and the dim layer that covers the window.

#include "engine/scene/Layer.h"

namespace overlay {

/// The z-order at which both overlays attach to their host.
inline constexpr int kZOrder = 9999999;

/// Makes `layer` a transparent window-sized layer centred on its host, with a
/// black dim layer (opacity 200) covering the window, shown at the field's
/// scale (1136 units high on a window of 9:16 or wider), plus 5 units on every
/// side. Returns the dim layer.
std::shared_ptr<engine::ColorLayer> buildBase(engine::ColorLayer& layer);
/// Lays `layer` and its `dim` layer out again for the window as it is now.
void placeBase(engine::ColorLayer& layer, engine::ColorLayer& dim);

}  // namespace overlay
