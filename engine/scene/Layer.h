#pragma once
// Layers: full-screen containers. A colour layer also fills its rectangle.

#include "engine/scene/Node.h"

namespace engine {

/// A container the size of the design resolution, anchored at its lower left.
class Layer : public Node {
public:
    static std::shared_ptr<Layer> create();
    Layer();
};

/// A layer that fills its content rectangle with a colour (opacity = alpha).
class ColorLayer : public Layer {
public:
    /// A layer of the design size filled with `color`.
    static std::shared_ptr<ColorLayer> create(Color4 color);
    /// A layer of the given size filled with `color`.
    static std::shared_ptr<ColorLayer> create(Color4 color, float width, float height);
    /// (Re)initialises colour and size; for subclasses built in two steps.
    void initWithColor(Color4 color, float width, float height);
    void initWithColor(Color4 color);
    void draw(Canvas& canvas, const Affine& toWorld) override;
};

}  // namespace engine
