/*
 * Keeps a layer's children at their distance from its centre: from 1136 to 1336 high, each rises
 * 100.
 */
#include "layout/FollowCentre.h"

namespace field {

void followCentre(engine::Node& layer, engine::Size from, engine::Size to) {
    layer.setContentSize(to);
    const float up = (to.height - from.height) / 2;
    for (const engine::NodePtr& child : layer.children()) child->setPosition(child->position() + engine::Vec2(0, up));
}

}  // namespace field
