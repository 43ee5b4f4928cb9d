#pragma once
// A line of text typed in the alert: the alert's title, a prompt, the text
// typed so far with a bar where the next character goes, and OK and cancel
// buttons. Typing goes through the engine's text input (a keyboard's text,
// an on-screen keyboard's); Backspace takes back a character, Enter (when let
// go) presses OK and Escape cancels. Control characters are never taken.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/Node.h"

class TextEntry : public engine::Node {
public:
    /// What became of the entry: the text typed when OK was pressed, nothing
    /// when it was cancelled.
    using Done = std::function<void(std::optional<std::string>)>;

    /// Opens the entry in the alert on `host`, starting with `initial`, at most
    /// `maxBytes` long; nullptr (and `done` never runs) when an alert already
    /// shows. Captions and texts are already localized.
    static std::shared_ptr<TextEntry> open(engine::Node& host, const std::string& title, const std::string& prompt,
                                           const std::string& initial, size_t maxBytes, const std::string& okCaption,
                                           const std::string& cancelCaption, Done done);

    /// Adds typed text (nothing of it when it holds a control character or
    /// would pass the length).
    void type(const std::string& text);
    /// Takes the last character back.
    void erase();
    /// The text typed so far.
    const std::string& typed() const { return typed_; }

private:
    void show();
    void close();

    std::string prompt_;
    std::string typed_;
    size_t maxBytes_ = 0;
};
