#pragma once
// A window-sized layer whose contents are placed about the window centre (the
// field is centred on the window) follows a window of a new height by moving
// everything with the centre: what sat d units above the old centre sits d
// units above the new one, so the field and what lies on it keep their places
// on the field.

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

namespace field {

/// Makes `layer` the size `to` and moves each of its children up by half of
/// the change from `from` (the window it was laid out for) to `to`.
void followCentre(engine::Node& layer, engine::Size from, engine::Size to);

}  // namespace field
