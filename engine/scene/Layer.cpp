// Layers and colour layers: full-window containers.

#include "engine/scene/Layer.h"

#include "engine/scene/Canvas.h"
#include "engine/scene/Director.h"

namespace engine {

// Sizes each layer to the director's window when it is constructed, and lets a colour layer paint
// its content rectangle. ColorLayer stores no colour of its own: initWithColor splits the Color4
// into the node's colour and opacity, and draw joins them again, so later setColor, setOpacity or
// setContentSize calls change the fill.
Layer::Layer() {
    setContentSize(Director::instance().winSize());
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorForPosition(true);
}

std::shared_ptr<Layer> Layer::create() { return std::make_shared<Layer>(); }

std::shared_ptr<ColorLayer> ColorLayer::create(Color4 color) {
    auto layer = std::make_shared<ColorLayer>();
    layer->initWithColor(color);
    return layer;
}

std::shared_ptr<ColorLayer> ColorLayer::create(Color4 color, float width, float height) {
    auto layer = std::make_shared<ColorLayer>();
    layer->initWithColor(color, width, height);
    return layer;
}

void ColorLayer::initWithColor(Color4 color, float width, float height) {
    setColor(Color3{color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize(Size(width, height));
}

void ColorLayer::initWithColor(Color4 color) {
    // The window size is read once, at this call.
    Size win = Director::instance().winSize();
    initWithColor(color, win.width, win.height);
}

void ColorLayer::draw(Canvas& canvas, const Affine& toWorld) {
    Color3 c = color();
    canvas.fillRect(contentSize(), toWorld, Color4{c.r, c.g, c.b, opacity()});
}

}  // namespace engine
