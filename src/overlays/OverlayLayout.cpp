#include "overlays/OverlayLayout.h"

#include "engine/scene/Director.h"
#include "layout/FieldLayout.h"

namespace overlay {

std::shared_ptr<engine::ColorLayer> buildBase(engine::ColorLayer& layer) {
    layer.initWithColor({0, 0, 0, 0});
    // Scaled about the window centre, so the host's layout space maps onto the
    // window; a layer's position is its lower-left corner (anchor ignored).
    layer.setAnchorPoint({0.5f, 0.5f});
    layer.setIgnoreAnchorForPosition(true);
    auto dim = engine::ColorLayer::create({0, 0, 0, 200});
    layer.addChild(dim);
    placeBase(layer, *dim);
    return dim;
}

void placeBase(engine::ColorLayer& layer, engine::ColorLayer& dim) {
    const engine::Size win = engine::Director::instance().winSize();
    layer.setContentSize(win);
    layer.setPosition(0, 0);
    // The window in the overlay's units (it is shown at the field's scale):
    // on a window narrower than 9:16 also the margins above and below the field.
    const float dimWidth = win.width * field::kHeight / field::shownHeight() + 10;
    const float dimHeight = field::kHeight + 2 * field::margin() + 10;
    dim.setContentSize({dimWidth, dimHeight});
    dim.setPosition((win.width - dimWidth) / 2, (win.height - dimHeight) / 2);
}

}  // namespace overlay
