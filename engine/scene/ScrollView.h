#pragma once
// A scroll view: shows a window of its container and moves it with the finger.

#include <memory>

#include "engine/scene/Node.h"

namespace engine {

class ScrollView;

/// Told when the view scrolls or zooms.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    /// The content offset changed.
    virtual void scrollViewDidScroll(ScrollView& view) = 0;
    /// The zoom changed (this engine never zooms; kept for delegates that listen).
    virtual void scrollViewDidZoom(ScrollView& view) = 0;
};

enum class ScrollDirection { None, Horizontal, Vertical, Both };

/// The view's rectangle is (0, 0, viewSize) in its own space; the container is
/// its child, placed at the content offset, and drawing is clipped to the view.
/// A touch that begins inside the view is claimed (never swallowed); while the
/// direction allows it, moving the finger moves the container. The direction
/// may change during a touch: movement only counts from the change on.
class ScrollView : public Node {
public:
    static std::shared_ptr<ScrollView> create(Size viewSize, NodePtr container);
    ScrollView();

    void setViewSize(Size s);
    Size viewSize() const { return viewSize_; }
    /// The scrolled node (its content size is the scrollable size).
    void setContainer(NodePtr container);
    const NodePtr& container() const { return container_; }
    /// Sets the container's content size.
    void setContentSize(Size s) override;
    void setDirection(ScrollDirection d) { direction_ = d; }
    ScrollDirection direction() const { return direction_; }
    /// With bouncing off, the offset stays between minOffset and maxOffset.
    void setBounceable(bool b) { bounceable_ = b; }
    bool isBounceable() const { return bounceable_; }
    /// The container's position in the view; tells the delegate when it changes.
    void setContentOffset(Vec2 offset);
    Vec2 contentOffset() const;
    /// The offset limits. minContainerOffset, (viewW - containerW * scaleX,
    /// viewH - containerH * scaleY), puts the container's top-right corner on
    /// the view's; maxContainerOffset, (0, 0), puts its lower-left corner on the
    /// view's. A container smaller than the view is held at the minimum.
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    /// The delegate (not owned; cleared automatically never, so clear it before it dies).
    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }
    /// True while a finger is dragging the content.
    bool isDragging() const { return dragging_; }

    void onEnter() override;
    /// Draws the subtree clipped to the view's rectangle.
    void visitClipped(Canvas& canvas, const Affine& parentToWorld);
    void visit(Canvas& canvas, const Affine& parentToWorld) override;
    void draw(Canvas& canvas, const Affine& toWorld) override;

private:
    Size viewSize_;
    NodePtr container_;
    ScrollDirection direction_ = ScrollDirection::Both;
    bool bounceable_ = true;
    bool dragging_ = false;
    Vec2 lastTouch_;
    ScrollViewDelegate* delegate_ = nullptr;
    int listenerId_ = 0;
    Vec2 clamped(Vec2 offset) const;
};

using ScrollViewPtr = std::shared_ptr<ScrollView>;

}  // namespace engine
