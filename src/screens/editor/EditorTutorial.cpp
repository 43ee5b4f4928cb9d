// The editor's first-use tutorial: a card over the field, one step at a time
// (place, speed, size, play, prove), with "Skip" and "Next". A step is also
// done when the player does what it asks.

#include <json/value.h>

#include <algorithm>

#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "layout/FieldPhysics.h"
#include "screens/editor/EditorLayer.h"
#include "screens/editor/EditorLook.h"
#include "services/Trace.h"

namespace {

/// What each step asks the player to do, as the change it makes (EditorLayer::changed).
constexpr const char* kStepChange[EditorLayer::kTutorialSteps] = {"place", "velocity", "size", "play", "prove"};

}  // namespace

void EditorLayer::setTutorialStep(std::optional<int> step) {
    session_->setTutorialStep(step);
    Json::Value event;
    event["event"] = "editorTutorial";
    event["step"] = step ? *step : -1;  // -1: it has ended
    trace::emit(event);
}

void EditorLayer::showTutorial() {
    setTutorialStep(0);
    buildPanel();
}

void EditorLayer::nextTutorialStep() {
    const std::optional<int> step = session_->tutorialStep();
    if (!step) return;
    if (*step + 1 >= kTutorialSteps) {
        endTutorial();
        return;
    }
    setTutorialStep(*step + 1);
    buildPanel();
}

void EditorLayer::skipTutorial() { endTutorial(); }

void EditorLayer::endTutorial() {
    setTutorialStep(std::nullopt);
    buildPanel();
}

void EditorLayer::tutorialHeard(const std::string& change) {
    const std::optional<int> step = session_->tutorialStep();
    if (step && change == kStepChange[*step])
        setTutorialStep(*step + 1 < kTutorialSteps ? std::optional<int>(*step + 1) : std::nullopt);
}

void EditorLayer::buildTutorial() {
    if (tutorialLayer_) tutorialLayer_->removeFromParent();
    tutorialLayer_.reset();
    const std::optional<int> step = session_->tutorialStep();
    if (!step) return;
    tutorialLayer_ = engine::Node::create();
    addChild(tutorialLayer_, 30);
    const engine::Size window = engine::Director::instance().winSize();
    const float u = geometry_.panelScale;
    const engine::Size button(EditorGeometry::kButtonWidth * u, EditorGeometry::kButtonHeight * u);
    const float gap = EditorGeometry::kButtonGap * u;
    // As wide as the field, and at least as wide as its two buttons; inside the window.
    const float width = std::min(window.width - 8, std::max(640 * geometry_.scale, 2 * button.width + 3 * gap));
    const engine::Vec2 middle = geometry_.toWindow({field::kWidth / 2, field::kHeight * 0.45f});
    auto words = editorlook::label(editorlook::text("EDITOR_TUTORIAL_" + std::to_string(*step + 1)),
                                   geometry_.textSize(30 * geometry_.scale));
    words->setDimensions(width - 2 * gap, 0);
    words->setAlignment(engine::TextAlign::Center);
    auto count = editorlook::label(std::to_string(*step + 1) + " / " + std::to_string(kTutorialSteps),
                                   geometry_.textSize(24 * geometry_.scale), editorlook::kWhite);
    const float height = count->contentSize().height + words->contentSize().height + button.height + 4 * gap;
    const float left = std::clamp(middle.x - width / 2, 4.0f, std::max(4.0f, window.width - 4 - width));
    const float bottom = std::clamp(middle.y - height / 2, 4.0f, std::max(4.0f, window.height - 4 - height));
    auto card = engine::ColorLayer::create(engine::Color4{0, 24, 16, 240}, width, height);
    card->setPosition(left, bottom);
    tutorialLayer_->addChild(card);
    count->setPosition(left + width / 2, bottom + height - gap - count->contentSize().height / 2);
    tutorialLayer_->addChild(count, 1);
    words->setPosition(left + width / 2, bottom + button.height + 2 * gap + words->contentSize().height / 2);
    tutorialLayer_->addChild(words, 1);
    // Its buttons come before the panel's, so they are found first.
    std::vector<Button> panel = std::move(buttons_);
    buttons_.clear();
    const float y = bottom + gap;
    addButton(*tutorialLayer_, "EDITOR_SKIP", engine::Rect(left + width / 2 - gap / 2 - button.width, y, button.width, button.height),
              [this] { skipTutorial(); }, [] { return true; });
    addButton(*tutorialLayer_, *step + 1 < kTutorialSteps ? "EDITOR_NEXT" : "EDITOR_DONE",
              engine::Rect(left + width / 2 + gap / 2, y, button.width, button.height), [this] { nextTutorialStep(); },
              [] { return true; }, true);
    buttons_.insert(buttons_.end(), panel.begin(), panel.end());
}
