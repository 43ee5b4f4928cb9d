// Drawing the editor's field: the field and the grid below it with their
// numbers, the balls at their sizes, the selected ball's velocity arrow,
// handle and path, and each problem beside its ball.

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/scene/Sprite.h"
#include "layout/FieldLayout.h"
#include "layout/FieldPhysics.h"
#include "overlays/LocalizedLabel.h"
#include "screens/editor/EditorLook.h"
#include "screens/editor/EditorLayer.h"
#include "screens/editor/EditorPath.h"

namespace {

constexpr const char* kBallPicture = "game/ball/ball3_1.png";      // a stage ball
constexpr const char* kSelectedPicture = "game/ball/ball2_1.png";  // the selected ball
constexpr const char* kHandlePicture = "game/ball/ball1_1.png";    // the arrow and its handle
constexpr float kGridDepth = 576;                                  // the grid's nine rows below the bottom edge
constexpr engine::Color4 kGridLine{0, 70, 45, 255}, kNumber{0, 190, 110, 255}, kWall{0, 110, 70, 255};
constexpr int kArrowDots = 7;

/// A sprite of `picture` `diameter` window units wide at `at`.
engine::SpritePtr disc(const char* picture, float diameter, engine::Vec2 at) {
    auto sprite = engine::Sprite::create(picture);
    // The scale follows from the picture's own width, so pictures of different sizes give equal
    // discs; a picture without width keeps its scale, which avoids a division by zero.
    if (const float width = sprite->contentSize().width; width > 0) sprite->setScale(diameter / width);
    sprite->setPosition(at);
    return sprite;
}

}  // namespace

void EditorLayer::buildField() {
    if (fieldLayer_) fieldLayer_->removeFromParent();
    fieldLayer_ = engine::Layer::create();
    addChild(fieldLayer_, 0);
    const engine::Size w = engine::Director::instance().winSize();
    const float k = geometry_.scale;
    auto rect = [&](engine::Color4 colour, engine::Vec2 fieldFrom, engine::Size fieldSize, int z = 0) {
        auto layer = engine::ColorLayer::create(colour, std::max(1.5f, fieldSize.width * k),
                                                std::max(1.5f, fieldSize.height * k));
        layer->setPosition(geometry_.toWindow(fieldFrom));
        fieldLayer_->addChild(layer, z);
    };
    // Black as the game's field, the grid below it a shade lighter.
    fieldLayer_->addChild(engine::ColorLayer::create(engine::Color4{0, 0, 0, 255}, w.width, w.height), -1);
    rect(engine::Color4{4, 14, 10, 255}, {0, -kGridDepth}, {field::kWidth, kGridDepth});
    // The walls' inner faces, and the bottom edge the balls rise past.
    rect(kWall, {-6, -kGridDepth}, {6, kGridDepth + field::kHeight});
    rect(kWall, {field::kWidth, -kGridDepth}, {6, kGridDepth + field::kHeight});
    for (int i = 0; i <= 9; ++i) {
        rect(kGridLine, {32.0f + 64 * i, 32 - kGridDepth}, {0, kGridDepth}, 1);
        rect(kGridLine, {32, 32.0f - 64 * i}, {kGridDepth, 0}, 1);
    }
    rect(field::kTextGreen, {0, 0}, {field::kWidth, 2 / k}, 2);
    // The numbers shrink with the grid, down to a readable size (and 8 units, see besideBall).
    const float numberSize = geometry_.textSize(std::max(26 * k, 8.0f));
    for (int n = 1; n <= 9; ++n) {  // px under the columns, py left of the rows
        auto column = engine::Label::createWithFont(std::to_string(n), LocalizedLabel::kAppFont, numberSize);
        column->setTextColor(kNumber);
        // Just below the grid's last line, however tall the text is beside a cell.
        column->setPosition(geometry_.toWindow({64.0f * n, 32 - kGridDepth - (numberSize / 2 + 1) / k}));
        fieldLayer_->addChild(column, 2);
        auto row = engine::Label::createWithFont(std::to_string(n - 1), LocalizedLabel::kAppFont, numberSize);
        row->setTextColor(kNumber);
        row->setPosition(geometry_.toWindow({0, -64.0f * (n - 1)}) - engine::Vec2(numberSize * 0.9f, 0));
        fieldLayer_->addChild(row, 2);
    }
    ballLayer_ = engine::Layer::create();
    fieldLayer_->addChild(ballLayer_, 5);
}

// The session's balls with the running drag worked into the selected one. This is a copy: the
// session itself changes only when the finger is lifted, so a cancelled drag needs no undoing.
std::vector<BallDescription> EditorLayer::shownBalls() const {
    std::vector<BallDescription> balls = session_->balls();
    const std::optional<size_t> selected = session_->selected();
    if (!selected || *selected >= balls.size()) return balls;
    // dragPoint_ is set only once the finger has gone past the tap distance; before that it may
    // still hold a point of an earlier drag.
    if (gesture_ == Gesture::MoveBall && dragging_) {
        // The cell is not clamped, so the ball follows the finger outside the grid too;
        // session_->move() gives the verdict on release.
        const auto [px, py] = geometry_.cellAt(dragPoint_);
        balls[*selected].px = px;
        balls[*selected].py = py;
    }
    if (gesture_ == Gesture::Handle && dragVelocity_) {
        balls[*selected].mx = dragVelocity_->first;
        balls[*selected].my = dragVelocity_->second;
    }
    return balls;
}

engine::Vec2 EditorLayer::arrowTip(const BallDescription& ball) const {
    // At the arrow's tip, but never on the ball: a short arrow (or none, for a
    // ball standing still) ends just beyond the ball's edge.
    const engine::Vec2 centre = geometry_.toWindow(field::ballStart(ball));
    const engine::Vec2 arrow = engine::Vec2(float(ball.mx), float(ball.my + 5)) * (kArrowStep * geometry_.scale);
    const float length = std::hypot(arrow.x, arrow.y);
    const float least = field::ballDiameter(ball.size) * geometry_.scale / 2 + geometry_.handleDiameter() / 2 + 2;
    if (length >= least) return centre + arrow;
    const engine::Vec2 direction = length > 0 ? arrow * (1 / length) : engine::Vec2(0, 1);
    return centre + direction * least;
}

std::optional<engine::Vec2> EditorLayer::handlePoint() const {
    const std::optional<size_t> selected = session_->selected();
    if (!selected || *selected >= session_->balls().size()) return std::nullopt;
    // A handle drag moves the speed by how far it goes, not by where it is, so
    // the handle may stand anywhere off the balls: at the arrow's tip when no
    // other ball is there, else just beyond the ball's edge on the first side
    // that is free (a ball there would take the touch first).
    const BallDescription ball = shownBalls()[*selected];
    auto isFree = [&](engine::Vec2 point) {
        const std::optional<size_t> under = ballUnder(point);
        return !under || *under == *selected;
    };
    const engine::Vec2 tip = arrowTip(ball);
    if (isFree(tip)) return tip;
    const engine::Vec2 centre = geometry_.toWindow(field::ballStart(ball));
    const float least = field::ballDiameter(ball.size) * geometry_.scale / 2 + geometry_.handleDiameter() / 2 + 2;
    const engine::Vec2 sides[] = {{0, 1}, {1, 0}, {-1, 0}, {0, -1}, {0.7071f, 0.7071f}, {-0.7071f, 0.7071f},
                                  {0.7071f, -0.7071f}, {-0.7071f, -0.7071f}};
    for (const engine::Vec2 side : sides)
        if (isFree(centre + side * least)) return centre + side * least;
    return tip;
}

void EditorLayer::drawBalls() {
    ballLayer_->removeAllChildren();
    pathLayer_.reset();
    unschedule("path");
    const std::vector<BallDescription> balls = shownBalls();
    const std::optional<size_t> selected = session_->selected();
    for (size_t i = 0; i < balls.size(); ++i) {
        const BallDescription& ball = balls[i];
        const bool chosen = selected && *selected == i;
        const engine::Vec2 centre = geometry_.toWindow(field::ballStart(ball));
        ballLayer_->addChild(disc(chosen ? kSelectedPicture : kBallPicture,
                                  field::ballDiameter(ball.size) * geometry_.scale, centre),
                             chosen ? 2 : 1);
        if (chosen) continue;
        // Every ball shows where it goes: its arrow, fainter than the selected one's.
        const engine::Vec2 tip = arrowTip(ball);
        for (int d = 1; d <= kArrowDots; ++d) {
            auto dot = disc(kHandlePicture, 5, centre + (tip - centre) * (float(d) / kArrowDots));
            dot->setOpacity(140);
            ballLayer_->addChild(dot, 3);
        }
    }
    std::string about = editorlook::text("EDITOR_NO_BALL");
    if (selected && *selected < balls.size()) {
        const BallDescription& b = balls[*selected];
        drawSelection(b, balls, *selected);
        about = editorlook::text("EDITOR_BALL_ABOUT", {std::to_string(b.px), std::to_string(b.py), std::to_string(b.mx),
                                                       std::to_string(b.my), std::to_string(b.size)});
    }
    if (aboutLabel_) aboutLabel_->setString(about);
    drawProblems();
}

void EditorLayer::drawSelection(const BallDescription& ball, const std::vector<BallDescription>& balls,
                                size_t index) {
    const engine::Vec2 centre = geometry_.toWindow(field::ballStart(ball)), tip = arrowTip(ball);
    for (int i = 1; i < kArrowDots; ++i)
        ballLayer_->addChild(disc(kHandlePicture, 6, centre + (tip - centre) * (float(i) / kArrowDots)), 3);
    ballLayer_->addChild(disc(kHandlePicture, geometry_.handleDiameter(), handlePoint().value_or(tip)), 4);
    pathLayer_ = engine::Layer::create();
    ballLayer_->addChild(pathLayer_, 0);
    drawPath(balls, index);
}

void EditorLayer::drawPath(const std::vector<BallDescription>& balls, size_t index) {
    // A path not yet complete goes on in the next frame; one drawn now takes
    // the place of one that was to go on.
    unschedule("path");
    if (!pathLayer_) return;
    pathLayer_->removeAllChildren();
    // One share a frame, however often the frame draws the path (a touch may
    // draw it at its start and again at its end).
    const uint64_t frame = engine::Director::instance().frameCount();
    if (frame != pathShareFrame_) {
        pathShareFrame_ = frame;
        pathShareLeft_ = kPathBallStepsPerFrame;
    }
    const BallPath path = ballPath(balls, index, kPathSeconds, kPathEvery, pathShareLeft_);
    pathShareLeft_ -= std::min(pathShareLeft_, path.played);
    for (size_t i = 1; i < path.points.size(); ++i) {
        auto dot = disc(kBallPicture, 7, geometry_.toWindow(path.points[i]));
        dot->setOpacity(200);
        pathLayer_->addChild(dot);
    }
    if (!path.complete) scheduleOnce("path", [this, balls, index](float) { drawPath(balls, index); }, 0);
}

void EditorLayer::besideBall(std::optional<size_t> index, const std::string& text, engine::Color4 color) {
    const std::vector<BallDescription>& balls = session_->balls();
    if (!index || *index >= balls.size()) return;  // the status line says it
    const BallDescription& ball = balls[*index];
    const float radius = field::ballDiameter(ball.size) / 2 * geometry_.scale + 4;
    const engine::Vec2 centre = geometry_.toWindow(field::ballStart(ball));
    // About a third of a cell high where the grid is large, never below the
    // readable size nor 8 units (text is drawn at the design size and scaled
    // up to the window, so smaller text blurs on a wide window).
    const float size = geometry_.textSize(std::clamp(0.35f * 64 * geometry_.scale, 8.0f, 15.0f));
    auto label = engine::Label::createWithSystemFont(text, size);
    label->setTextColor(color);
    const engine::Size window = engine::Director::instance().winSize();
    // Towards the middle of the field, unless a ball sits in the next cell that
    // way; and to the side where it fits inside the window.
    bool onLeft = centre.x > geometry_.toWindow({field::kWidth / 2, 0}).x;
    if (session_->ballAt(ball.px + (onLeft ? -1 : 1), ball.py)) onLeft = !onLeft;
    const float widest = 12 * size;
    if (onLeft && centre.x - radius - widest < 4) onLeft = false;
    else if (!onLeft && centre.x + radius + widest > window.width - 4 && centre.x - radius - widest >= 4) onLeft = true;
    // Some twenty letters a line, fewer (and more lines) where a ball of the
    // same row stands nearer on that side.
    float width = widest;
    for (const BallDescription& other : balls) {
        const float dx = (float(other.px) - float(ball.px)) * 64 * geometry_.scale * (onLeft ? -1 : 1);
        if (other.py == ball.py && dx > 0)
            width = std::min(width, dx - radius - field::ballDiameter(other.size) / 2 * geometry_.scale - 2);
    }
    label->setDimensions(std::max(width, 4 * size), 0);
    const engine::Size box = label->contentSize();
    const float left = std::clamp(onLeft ? centre.x - radius - box.width : centre.x + radius, 4.0f,
                                  std::max(4.0f, window.width - 4 - box.width));
    const float middle = std::clamp(centre.y, box.height / 2 + 4, std::max(box.height / 2 + 4, window.height - box.height / 2 - 4));
    label->setAlignment(onLeft ? engine::TextAlign::Right : engine::TextAlign::Left);
    label->setAnchorPoint(engine::Vec2(0, 0.5f));
    label->setPosition(left, middle);
    // On a dark card of its own, so it reads over the grid and over a label beside it.
    auto card = engine::ColorLayer::create(engine::Color4{0, 0, 0, 220}, box.width + 8, box.height + 4);
    card->setPosition(engine::Vec2(left - 4, middle - box.height / 2 - 2));
    const int z = 6 + 2 * static_cast<int>(ballLayer_->children().size());  // each card right under its own text
    ballLayer_->addChild(card, z);
    ballLayer_->addChild(label, z + 1);
}

void EditorLayer::drawProblems() {
    std::map<size_t, std::string> byBall;
    for (const BallProblem& p : session_->problems())
        byBall[p.ball] += (byBall[p.ball].empty() ? "" : "\n") + session_->explain(p);
    for (const auto& [ball, text] : byBall) besideBall(ball, text, editorlook::kProblem);
    if (const auto& refusal = session_->refusal()) besideBall(refusal->ball, refusal->message, editorlook::kRefused);
}
