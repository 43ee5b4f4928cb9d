/*
 * Lets the player write a stage name, by tapping drawn keys or on a keyboard. Both ways feed
 * type() and erase(), which keep typed_ within the rules for names and redraw it. finish() gives
 * one answer, the name or nullopt when cancelled, by posting a task that removes the pad and then
 * calls the callback. The director's text input is on from initialize() until onExit().
 */
#include "screens/editor/StageNamePad.h"

#include <algorithm>
#include <cctype>

#include "engine/event/Events.h"
#include "engine/scene/Director.h"
#include "screens/editor/EditorLook.h"
#include "screens/editor/StageNames.h"

namespace {

constexpr int kColumns = 6;
/// The keys in the order they stand, row by row; then the keys that span two cells.
constexpr const char* kCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-<";
// '!' and '^' are marks for whole keys, like the '<' in kCharacters: the touch handler picks them
// out before type() could see them. The space is typed like a letter.
constexpr char kSpace = ' ', kOk = '!', kCancel = '^';

}  // namespace

std::shared_ptr<StageNamePad> StageNamePad::create(const std::string& name, float unitsPerPixel, Done done) {
    auto pad = std::make_shared<StageNamePad>(name, unitsPerPixel, std::move(done));
    pad->initialize();
    return pad;
}

StageNamePad::StageNamePad(std::string name, float unitsPerPixel, Done done)
    : unitsPerPixel_(unitsPerPixel), done_(std::move(done)) {
    // The given name passes the same checks as typed text, so it is put in capitals and cut to the
    // greatest length. display_ does not exist yet, which is why type() tests it.
    for (char c : name) type(c);
}

void StageNamePad::initialize() {
    const engine::Size w = engine::Director::instance().winSize();
    addChild(engine::ColorLayer::create(engine::Color4{0, 0, 0, 235}, w.width, w.height), 0);
    // Six keys across, ten rows down (the name, seven rows of keys, space, OK
    // and Cancel); each key at least 44 pixels, as large as the window allows.
    const float pitch = std::max(48 * unitsPerPixel_, std::min((w.width - 32) / kColumns, (w.height - 32) / 10));
    // The remaining tenth of the pitch is the gap between keys, and a touch there hits none.
    const float key = pitch * 0.9f;
    // Centres the block. With a window 700 high and a pitch of 60, top is (700 + 600) / 2 = 650,
    // and rows are measured down from it.
    const float left = (w.width - kColumns * pitch) / 2, top = (w.height + 10 * pitch) / 2;
    const float text = std::max(0.4f * key, 12 * unitsPerPixel_);
    display_ = editorlook::label("", std::max(0.5f * key, 12 * unitsPerPixel_));
    display_->setPosition(w.width / 2, top - pitch / 2);
    addChild(display_, 2);
    // The rectangle that places the drawn key is also stored in keys_, where the touch handler and
    // keyRect() look it up.
    auto add = [&](char c, const std::string& caption, engine::Rect rect) {
        auto look = editorlook::button(rect.size, caption, text, true, c == kOk);
        look->setPosition(rect.origin);
        addChild(look, 1);
        keys_.push_back({c, rect});
    };
    const std::string characters = kCharacters;
    for (size_t i = 0; i < characters.size(); ++i) {
        // A rectangle's origin is its bottom edge and the name takes the first row, hence the + 2.
        // H, at i = 7, stands in column 1 and key row 1: x = left + pitch, y = top - 3 * pitch.
        const float x = left + float(i % kColumns) * pitch, y = top - float(i / kColumns + 2) * pitch;
        add(characters[i], std::string(1, characters[i]), engine::Rect(x, y, key, key));
    }
    // Three cells less the last gap, so that wide keys line up with the letters: a pitch of 50 and
    // a key of 45 give 145.
    const float wide = 3 * pitch - (pitch - key);
    add(kSpace, editorlook::text("EDITOR_SPACE"), engine::Rect(left, top - 9 * pitch, wide, key));
    add(kCancel, editorlook::text("EDITOR_CANCEL"), engine::Rect(left, top - 10 * pitch, wide, key));
    add(kOk, editorlook::text("EDITOR_OK"), engine::Rect(left + 3 * pitch, top - 10 * pitch, wide, key));
    showTyped();

    engine::EventDispatcher& dispatcher = engine::Director::instance().eventDispatcher();
    engine::TouchListener touch;
    touch.swallow = true;  // the editor below takes no touch while the pad shows
    touch.onBegan = [](engine::Touch&) { return true; };
    touch.onEnded = [this](engine::Touch& t) {
        for (const Key& k : keys_) {
            // The touch must start and end on the same key, so sliding off a key before letting go
            // types nothing.
            if (!k.rect.contains(t.location) || !k.rect.contains(t.start)) continue;
            if (k.c == '<') erase();
            else if (k.c == kOk || k.c == kCancel) finish(k.c == kOk);
            else type(k.c);
            return;
        }
    };
    dispatcher.addTouchListener(std::move(touch), *this);
    engine::KeyListener keys;
    keys.onPressed = [this](engine::KeyCode code) {
        if (code == engine::KeyCode::Delete) erase();
    };
    // Enter and Escape answer when let go, so that their press cannot reach the editor after the pad.
    keys.onReleased = [this](engine::KeyCode code) {
        if (code == engine::KeyCode::Enter) finish(true);
        if (code == engine::KeyCode::Back) finish(false);
    };
    dispatcher.addKeyListener(std::move(keys), *this);
    dispatcher.addTextListener(
        [this](const std::string& text) {
            for (char c : text) type(c);
        },
        *this);
    engine::Director::instance().setTextInput(true);
}

void StageNamePad::type(char c) {
    // The cast matters for bytes above 127: std::toupper is undefined for a negative char.
    c = char(std::toupper(static_cast<unsigned char>(c)));
    // Characters that are not allowed, or beyond the greatest length, are dropped without a
    // message.
    if (!isStageNameCharacter(c) || typed_.size() >= kMaxStageNameLength) return;
    if (c == ' ' && (typed_.empty() || typed_.back() == ' ')) return;  // no leading or doubled spaces
    typed_ += c;
    if (display_) showTyped();
}

void StageNamePad::erase() {
    // pop_back() on an empty string is undefined, so erasing nothing has to stop here.
    if (typed_.empty()) return;
    typed_.pop_back();
    showTyped();
}

void StageNamePad::showTyped() { display_->setString(typed_ + "_"); }

void StageNamePad::finish(bool keep) {
    // The pad still listens until the posted task runs, so a second Enter or tap could arrive;
    // only the first answer counts.
    if (finished_) return;
    finished_ = true;
    // One space at the end is allowed while typing, as another word may follow, and is cut here:
    // "AB " becomes "AB". OK with nothing typed hands over an empty name, which differs from the
    // nullopt of Cancel.
    std::string name = typed_;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // The pad goes at the next frame: the listener that called this belongs to it.
    engine::Director::instance().mainThreadQueue()->post(
        [weak = std::weak_ptr<Node>(shared_from_this()), done = done_, name, keep] {
            if (auto pad = weak.lock()) pad->removeFromParent();
            if (done) done(keep ? std::optional<std::string>(name) : std::nullopt);
        });
}

// Matches the stored marks exactly: letters only as capitals, and '!', '^' and '<' for OK, Cancel
// and erase.
std::optional<engine::Rect> StageNamePad::keyRect(char c) const {
    for (const Key& k : keys_)
        if (k.c == c) return k.rect;
    return std::nullopt;
}

void StageNamePad::onExit() {
    // Done here and not in finish(), so that text input also ends when the pad leaves without an
    // answer.
    engine::Director::instance().setTextInput(false);
    Layer::onExit();
}
