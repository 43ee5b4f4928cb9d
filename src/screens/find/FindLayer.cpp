/*
 * Lets the player enter a stage id on a pad or a keyboard and opens that stage. Both ways of
 * typing end in type and erase, which change typed_ and then call showTyped to redraw the id and
 * switch the play button. play hands the finished id to Navigation, and a failure comes back as a
 * message key shown on this page.
 */
#include "screens/find/FindLayer.h"

#include "engine/event/Events.h"
#include "engine/scene/Director.h"
#include "layout/FieldLayout.h"
#include "navigation/Navigation.h"
#include "overlays/TarviAlert.h"
#include "text/StageId.h"

namespace {

const char* const kKey = "stage/stagebg_off.png";
/// The pad: 6 columns of keys, 104 field units apart, each 96 wide.
constexpr int kColumns = 6;
constexpr float kPitch = 104;
constexpr float kKeyScale = 96.0f / 110;

}  // namespace

std::shared_ptr<FindLayer> FindLayer::create() {
    auto page = std::make_shared<FindLayer>();
    page->initialize("FIND");
    return page;
}

void FindLayer::build() {
    display_ = plainLabel("", 60);
    display_->setTextColor(field::kTextGreen);
    addChild(display_, 10);
    for (char c : kStageIdAlphabet) {
        auto key = textButton(kKey, plainLabel(std::string(1, c), 44), [this, c] { type(c); });
        key->setScale(kKeyScale);
        keys_.push_back(key);
    }
    auto erase = textButton(kKey, plainLabel("<", 44), [this] { this->erase(); });
    erase->setScale(kKeyScale);
    keys_.push_back(erase);
    // A copy, so that the play button joins the menu but not keys_, whose indexes give the grid
    // places in layout and the lookup in padKey.
    std::vector<engine::MenuItemPtr> items = keys_;
    play_ = textButton("common/alert_btn_big.png", LocalizedLabel::create("PLAY", 36), [this] { play(); });
    items.push_back(play_);
    for (const engine::MenuItemPtr& item : items) buttons_->addChild(item);
    // Needs both display_ and play_, so it can run only once they exist.
    showTyped();

    engine::KeyListener keys;
    keys.onReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
    engine::Director::instance().eventDispatcher().addKeyListener(std::move(keys), *this);
}

void FindLayer::layout() {
    // Menu items sit about the field's centre; the pad fills its middle.
    display_->setPosition(centreX(), top() - 200);
    for (size_t i = 0; i < keys_.size(); ++i) {
        const int column = int(i) % kColumns, row = int(i) / kColumns;
        // Columns are centred on x = 0 and rows go down from y = 238. Key 7 is column 1, row 1: x
        // = (1 - 2.5) * 104 = -156, y = 238 - 104 = 134.
        keys_[i]->setPosition((column - (kColumns - 1) / 2.0f) * kPitch, 568 - 330 - row * kPitch);
    }
    play_->setPosition(0, 568 - 330 - 6 * kPitch - 20);
}

void FindLayer::showTyped() {
    std::string shown = typed_;
    while (shown.size() < kStageIdLength) shown += '_';
    // Spaced out so each character stands apart, as on a ticket.
    std::string spaced;
    // With "AB" typed the label reads "A B _ _ _ _ _ _".
    for (char c : shown) {
        if (!spaced.empty()) spaced += ' ';
        spaced += c;
    }
    display_->setString(spaced);
    play_->setEnabled(typed_.size() == kStageIdLength);
    play_->setOpacity(typed_.size() == kStageIdLength ? 255 : 110);
}

void FindLayer::type(char c) {
    const char read = stageIdCharacter(c);
    // 0 means the character has no place in an id; it is dropped without a redraw.
    if (read == 0 || typed_.size() >= kStageIdLength) return;
    typed_ += read;
    showTyped();
}

void FindLayer::erase() {
    if (typed_.empty()) return;
    typed_.pop_back();
    showTyped();
}

void FindLayer::play() {
    const std::optional<std::string> id = readStageId(typed_);
    if (!id) return;
    // The answer may come after the page has gone, so the callback holds it weakly and then does
    // nothing.
    std::weak_ptr<FindLayer> weak = std::static_pointer_cast<FindLayer>(shared_from_this());
    Navigation::openPlayerStage(*id, this, [weak](const std::string& messageKey) {
        if (auto page = weak.lock()) page->showError(messageKey);
    });
}

engine::MenuItem* FindLayer::padKey(char c) const {
    // keys_ follows the alphabet's order, so a position in one is an index into the other. The
    // erase key lies past the alphabet and is not found here.
    const size_t at = kStageIdAlphabet.find(c);
    return at == std::string_view::npos ? nullptr : keys_[at].get();
}

void FindLayer::onKeyReleased(engine::KeyCode key) {
    // The listener hears keys whatever is on top, so typing is ignored while another page or an
    // alert is up.
    if (!isShownPage() || TarviAlert::isVisibleAlert()) return;
    if (const int digit = engine::digitOfKey(key); digit >= 0) type(char('0' + digit));
    if (const char letter = engine::letterOfKey(key)) type(letter);
    if (key == engine::KeyCode::Delete) erase();
}
