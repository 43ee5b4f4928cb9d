// The scroll view: a clipped window onto its container, dragged by the finger.

#include "engine/scene/ScrollView.h"

#include <algorithm>

#include "engine/event/Events.h"
#include "engine/scene/Canvas.h"
#include "engine/scene/Director.h"

namespace engine {

ScrollView::ScrollView() = default;

std::shared_ptr<ScrollView> ScrollView::create(Size viewSize, NodePtr container) {
    auto view = std::make_shared<ScrollView>();
    view->setViewSize(viewSize);
    view->setContainer(container ? std::move(container) : Node::create());
    return view;
}

void ScrollView::setViewSize(Size s) {
    viewSize_ = s;
    // Named with Node:: because this class's own setContentSize() passes the size on to the
    // container.
    Node::setContentSize(s);  // the view's own rectangle, for bounds and hit tests
}

// The old container is detached while container_ still points to it. The new one keeps its own
// position, which becomes the content offset without clamping or a delegate call. With null, the
// offset reads as zero and setContentOffset() does nothing.
void ScrollView::setContainer(NodePtr container) {
    if (container_) removeChild(container_, true);
    container_ = std::move(container);
    if (container_) addChild(container_);
}

void ScrollView::setContentSize(Size s) {
    if (container_) container_->setContentSize(s);
}

Vec2 ScrollView::contentOffset() const { return container_ ? container_->position() : Vec2(); }

// A 300 x 200 view of an unscaled 300 x 500 container gives (0, -300): y can run from -300,
// showing the top, to 0, showing the bottom.
Vec2 ScrollView::minContainerOffset() const {
    if (!container_) return {};
    Size content = container_->contentSize();
    return {viewSize_.width - content.width * container_->scaleX(),
            viewSize_.height - content.height * container_->scaleY()};
}

Vec2 ScrollView::maxContainerOffset() const { return {0, 0}; }

Vec2 ScrollView::clamped(Vec2 offset) const {
    // A container smaller than the view sits at the minimum (its top at the view's top).
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    // The lower limit is applied last, so it wins when it exceeds the upper one. With a view 200
    // high and a container 120 high, lo.y is 80 and hi.y is 0: an offset of 30 becomes 0, then 80.
    return {std::max(lo.x, std::min(hi.x, offset.x)), std::max(lo.y, std::min(hi.y, offset.y))};
}

void ScrollView::setContentOffset(Vec2 offset) {
    if (!container_) return;
    if (!bounceable_) offset = clamped(offset);
    // An unchanged offset stops here, so the delegate hears only of real changes. It is called
    // after the move and reads the new offset.
    if (offset == container_->position()) return;
    container_->setPosition(offset);
    if (delegate_) delegate_->scrollViewDidScroll(*this);
}

void ScrollView::onEnter() {
    Node::onEnter();
    EventDispatcher& dispatcher = Director::instance().eventDispatcher();
    // Entering again replaces the earlier listener, so one touch is not handled twice. An id of 0
    // means none was registered.
    if (listenerId_) dispatcher.removeListener(listenerId_);

    TouchListener listener;
    listener.swallow = false;
    listener.onBegan = [this](Touch& touch) {
        // While one finger drags, a second is refused, so lastTouch_ follows a single touch.
        if (dragging_ || !isVisibleInTree()) return false;
        if (!Rect(0, 0, viewSize_.width, viewSize_.height).contains(convertToNodeSpace(touch.location)))
            return false;
        dragging_ = true;
        lastTouch_ = touch.location;
        return true;
    };
    listener.onMoved = [this](Touch& touch) {
        if (!dragging_) return;
        // Measured in the view's space, so a scaled view follows the finger.
        Vec2 delta = convertToNodeSpace(touch.location) - convertToNodeSpace(lastTouch_);
        // Stored before the direction is checked, so movement made under None is used up and the
        // content does not jump when the direction changes mid-touch.
        lastTouch_ = touch.location;
        switch (direction_) {
            case ScrollDirection::None: return;
            case ScrollDirection::Horizontal: delta.y = 0; break;
            case ScrollDirection::Vertical: delta.x = 0; break;
            case ScrollDirection::Both: break;
        }
        setContentOffset(contentOffset() + delta);
    };
    auto release = [this](Touch&) {
        if (!dragging_) return;
        dragging_ = false;
        // A bouncing view may have been pulled past its ends: it settles back.
        if (bounceable_) setContentOffset(clamped(contentOffset()));
    };
    listener.onEnded = release;
    listener.onCancelled = release;
    listenerId_ = dispatcher.addTouchListener(std::move(listener), *this);
}

void ScrollView::visitClipped(Canvas& canvas, const Affine& parentToWorld) {
    // Returns before pushClip(), which keeps pushes and pops paired.
    if (!isVisible()) return;
    Affine toWorld = parentToWorld * nodeToParentTransform();
    Vec2 a = toWorld.apply({0, 0}), b = toWorld.apply({viewSize_.width, viewSize_.height});
    // A negative scale swaps the corners, hence min and abs: a.x = 300 and b.x = 200 give a clip
    // starting at 200, 100 wide.
    canvas.pushClip(Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)));
    // The explicit Node:: is needed: a plain visit() would come back here through the override and
    // never end.
    Node::visit(canvas, parentToWorld);
    canvas.popClip();
}

void ScrollView::visit(Canvas& canvas, const Affine& parentToWorld) { visitClipped(canvas, parentToWorld); }

void ScrollView::draw(Canvas&, const Affine&) {}  // no look of its own: the container draws

}  // namespace engine
