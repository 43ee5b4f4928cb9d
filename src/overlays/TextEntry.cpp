/*
 * Turns the shared alert into a one-line text prompt. open() fills the alert, attaches an entry
 * node to the host and wires text and key events to type() and erase(), which edit typed_ and
 * redraw it through show(). The callbacks hold the entry weakly, so once it is gone they do
 * nothing and done is not called.
 */
#include "overlays/TextEntry.h"

#include "engine/event/Events.h"
#include "engine/scene/Director.h"
#include "overlays/TarviAlert.h"

std::shared_ptr<TextEntry> TextEntry::open(engine::Node& host, const std::string& title, const std::string& prompt,
                                           const std::string& initial, size_t maxBytes, const std::string& okCaption,
                                           const std::string& cancelCaption, Done done) {
    auto alert = TarviAlert::getInstance();
    // Checked before the title and text are set, so an alert already showing keeps its own.
    if (TarviAlert::isVisibleAlert()) return nullptr;
    auto entry = std::make_shared<TextEntry>();
    entry->prompt_ = prompt;
    // An initial text over the limit is dropped whole; cutting it could split a multi-byte
    // character.
    entry->typed_ = initial.size() <= maxBytes ? initial : "";
    entry->maxBytes_ = maxBytes;
    alert->setTitle(title);
    alert->setText("", okCaption, cancelCaption);
    std::weak_ptr<TextEntry> weak = entry;
    alert->setCallback([weak, done = std::move(done)](int tag) {
        auto self = weak.lock();
        if (!self) return;
        const std::string typed = self->typed_;
        self->close();
        // The answer comes while the alert goes: what it leads to (another
        // alert) waits for the next frame.
        engine::Director::instance().mainThreadQueue()->post([done, typed, ok = tag == TarviAlert::kRightTag] {
            done(ok ? std::optional<std::string>(typed) : std::nullopt);
        });
    });
    if (!alert->showAlert(&host)) return nullptr;
    host.addChild(entry);

    engine::EventDispatcher& dispatcher = engine::Director::instance().eventDispatcher();
    engine::KeyListener keys;
    keys.onPressed = [weak](engine::KeyCode key) {
        if (auto self = weak.lock(); self && key == engine::KeyCode::Delete) self->erase();
    };
    keys.onReleased = TarviAlert::answerWhenKeysLetGo;
    dispatcher.addKeyListener(std::move(keys), *entry);
    dispatcher.addTextListener(
        [weak](const std::string& text) {
            if (auto self = weak.lock()) self->type(text);
        },
        *entry);
    engine::Director::instance().setTextInput(true);
    entry->show();
    return entry;
}

void TextEntry::type(const std::string& text) {
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be
    // negative and pass for control characters.
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return;
    // Counted in bytes: with 8 of 10 used, a 3-byte character makes 11 and is refused.
    if (typed_.size() + text.size() > maxBytes_) return;
    typed_ += text;
    show();
}

void TextEntry::erase() {
    // Continuation bytes (10xxxxxx) belong to the character they follow.
    while (!typed_.empty() && (static_cast<unsigned char>(typed_.back()) & 0xC0) == 0x80) typed_.pop_back();
    // For E3 81 82 the loop has removed 82 and 81, and this takes the lead byte E3.
    if (!typed_.empty()) typed_.pop_back();
    show();
}

void TextEntry::show() { TarviAlert::getInstance()->messageLabel()->setString(prompt_ + "\n\n" + typed_ + "|"); }

void TextEntry::close() {
    engine::Director::instance().setTextInput(false);
    removeFromParent();
}
