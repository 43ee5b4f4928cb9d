// "Save As": the path typed in a field in the alert, then the stage written
// as that file, which the editor edits from then on.

#include <filesystem>
#include <string>

#include "engine/scene/Director.h"
#include "overlays/TarviAlert.h"
#include "screens/editor/EditorLayer.h"
#include "screens/editor/EditorLook.h"
#include "screens/editor/StageNames.h"
#include "services/NativeCodeLauncher.h"

namespace {

namespace fs = std::filesystem;

/// The longest path the field takes: the longest a Linux path may be.
constexpr size_t kMaxTypedPath = 4096;

/// `text` without its last UTF-8 character.
std::string withoutLastCharacter(std::string text) {
    // Continuation bytes (10xxxxxx) belong to the character they follow.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty()) text.pop_back();
    return text;
}

/// True when `typed` names the file `current` is (or a link to it).
bool isSameFile(const fs::path& typed, const fs::path& current) {
    std::error_code ec;
    return fs::equivalent(typed, current, ec) && !ec;
}

}  // namespace

bool EditorLayer::canSaveAs() {
    // A page saves as a download and opens with its picker: a path typed there names nothing.
    return !NativeCodeLauncher::host().canPickPlayerFiles();
}

void EditorLayer::saveAs() {
    if (!canSaveAs() || TarviAlert::isVisibleAlert()) return;
    typedPath_ = session_->path();
    auto alert = TarviAlert::getInstance();
    alert->setTitle(editorlook::text("EDITOR_SAVE_AS_TITLE"));
    alert->setText("", editorlook::text("EDITOR_SAVE"), editorlook::text("EDITOR_CANCEL"));
    alert->setCallback([this](int tag) {
        closePathField();
        if (tag == TarviAlert::kRightTag) {
            // The answer comes while the alert goes: a question it leads to waits for the next frame.
            auto self = std::static_pointer_cast<EditorLayer>(shared_from_this());
            engine::Director::instance().mainThreadQueue()->post([weak = std::weak_ptr<EditorLayer>(self),
                                                                   typed = typedPath_] {
                if (auto layer = weak.lock(); layer && layer->isRunning()) layer->saveAsTyped(typed);
            });
        } else {
            changed("saveas", false, editorlook::text("EDITOR_SAVE_AS_CANCELLED"));
        }
    });
    if (!alert->showAlert(this)) return;

    // The field's keys and text go to a node of its own, removed when the alert goes.
    pathField_ = engine::Node::create();
    addChild(pathField_);
    engine::EventDispatcher& dispatcher = engine::Director::instance().eventDispatcher();
    // Enter and Escape answer when let go, so that their press, which the
    // editor ignores under the alert, cannot reach the editor after it.
    engine::KeyListener keys;
    keys.onPressed = [this](engine::KeyCode key) {
        if (key != engine::KeyCode::Delete) return;
        typedPath_ = withoutLastCharacter(typedPath_);
        showTypedPath();
    };
    keys.onReleased = TarviAlert::answerWhenKeysLetGo;
    dispatcher.addKeyListener(std::move(keys), *pathField_);
    dispatcher.addTextListener(
        [this](const std::string& text) {
            for (const char c : text) {
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return;  // no control characters in a path
            }
            if (typedPath_.size() + text.size() > kMaxTypedPath) return;
            typedPath_ += text;
            showTypedPath();
        },
        *pathField_);
    engine::Director::instance().setTextInput(true);
    showTypedPath();
}

void EditorLayer::showTypedPath() {
    // The bar stands where the next character goes.
    TarviAlert::getInstance()->messageLabel()->setString(typedPath_ + "|");
}

void EditorLayer::closePathField() {
    engine::Director::instance().setTextInput(false);
    if (pathField_) pathField_->removeFromParent();
    pathField_.reset();
}

void EditorLayer::saveAsTyped(const std::string& typed) {
    if (typed.empty()) {
        changed("saveas", false, editorlook::text("EDITOR_SAVE_AS_NO_NAME"));
        return;
    }
    // A relative path is taken from the edited file's folder.
    const fs::path current(session_->path());
    const fs::path target = fs::path(typed).is_absolute() ? fs::path(typed) : current.parent_path() / typed;
    if (!EditorSession::kindOfName(target.string())) {
        changed("saveas", false, editorlook::text("EDITOR_SAVE_AS_WRONG_NAME", {target.string()}));
        return;
    }
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(target, ec)) || isSameFile(target, current)) {
        writeAs(target.string());
        return;
    }
    auto alert = TarviAlert::getInstance();
    alert->setTitle("");
    alert->setText(editorlook::text("EDITOR_REPLACE_QUESTION", {target.filename().string()}),
                   editorlook::text("EDITOR_REPLACE"), editorlook::text("EDITOR_CANCEL"));
    alert->setCallback([this, path = target.string()](int tag) {
        if (tag == TarviAlert::kRightTag)
            writeAs(path);
        else
            changed("saveas", false, editorlook::text("EDITOR_SAVE_AS_CANCELLED"));
    });
    alert->showAlert(this);
}

void EditorLayer::writeAs(const std::string& path) {
    std::string error;
    const std::string name = stageName(session_->path());
    const bool saved = session_->saveAs(path, error);
    if (saved) {
        NativeCodeLauncher::host().setEditedFile(session_->path());
        if (!name.empty()) setStageName(session_->path(), name);  // the name goes with the stage
    }
    changed("saveas", saved, saved ? editorlook::text("EDITOR_SAVED", {session_->path()})
                                   : editorlook::text("EDITOR_CANNOT_SAVE_AS", {path, error}));
}
