/*
 * Builds the settings rows from one table and turns their presses into changes of the player's
 * choices. A press on a row goes to its handler. The handlers for language, motion, palette and
 * service change the shared PlayerSettings and then save, apply and redraw through keep(), while
 * sound goes through SoundManager. A new display name takes a longer path: it is checked here,
 * sent to the stage service, and stored when a good reply arrives. Callbacks that can run later
 * hold the layer by weak pointer, so they do nothing to a screen that has already gone.
 */
#include "screens/settings/SettingsLayer.h"

#include <algorithm>

#include "engine/event/Events.h"
#include "engine/scene/Director.h"
#include "layout/FieldLayout.h"
#include "navigation/Navigation.h"
#include "overlays/TarviAlert.h"
#include "overlays/TarviLoading.h"
#include "overlays/TextEntry.h"
#include "services/DataErase.h"
#include "services/Motion.h"
#include "services/PlayerSettings.h"
#include "services/Settings.h"
#include "services/SoundManager.h"
#include "services/StageService.h"
#include "services/Trace.h"
#include "text/DisplayName.h"
#include "text/Utility.h"

namespace {

const char* const kSmallButton = "common/alert_btn_small.png";
const char* const kBigButton = "common/alert_btn_big.png";

/// A row's place: the height of its centre above the field's centre, and the
/// key of its name ("" for the rows that are one wide button).
struct RowPlace {
    SettingsLayer::Row row;
    float y;
    const char* nameKey;
};
// build() makes one Line per entry in this order, and layout() pairs the two by index, so the
// order here is the order of lines_. An empty name key is what makes a row one wide button without
// a name label.
constexpr RowPlace kRows[] = {
    {SettingsLayer::Row::Sound, 380, "SETTINGS_SOUND"},     {SettingsLayer::Row::Language, 280, "SETTINGS_LANGUAGE"},
    {SettingsLayer::Row::Name, 180, "SETTINGS_NAME"},       {SettingsLayer::Row::Motion, 80, "SETTINGS_MOTION"},
    {SettingsLayer::Row::Palette, -20, "SETTINGS_PALETTE"}, {SettingsLayer::Row::Service, -120, "SETTINGS_SERVICE"},
    {SettingsLayer::Row::Erase, -270, ""},                  {SettingsLayer::Row::Back, -390, ""},
};
/// Where the names start and the small buttons stand, from the field's centre.
constexpr float kNameX = -290, kButtonX = 165;

/// Each language by its own name, "" the device's.
std::string languageName(const std::string& code) {
    if (code == "en") return "English";
    if (code == "ja") return "日本語";
    if (code == "ko") return "한국어";
    if (code == "zh") return "中文";
    // Reached for "" and for any code without a name above; a new language needs its own line here
    // or it shows as the device's.
    return Utility::getLocalizedString("SETTINGS_DEVICE_LANGUAGE");
}

std::string onOff(bool on) { return Utility::getLocalizedString(on ? "SETTINGS_ON" : "SETTINGS_OFF"); }

}  // namespace

engine::ScenePtr SettingsLayer::createScene() {
    auto scene = engine::Scene::create();
    scene->addChild(create(), 0, kTag);
    scene->setName("settings");  // what the trace calls it
    return scene;
}

std::shared_ptr<SettingsLayer> SettingsLayer::fromScene(const engine::ScenePtr& scene) {
    // The tag finds the child and the cast checks its type, so a null scene, a scene without that
    // child or a child of another type all give nullptr.
    return scene ? std::dynamic_pointer_cast<SettingsLayer>(scene->childByTag(kTag)) : nullptr;
}

std::shared_ptr<SettingsLayer> SettingsLayer::create() {
    // Several handlers call shared_from_this(), which needs the layer to be owned by a shared_ptr,
    // so layers are to be made here and not on the stack.
    auto layer = std::make_shared<SettingsLayer>();
    layer->initialize("SETTINGS");
    return layer;
}

void SettingsLayer::build() {
    for (const RowPlace& place : kRows) {
        Line line{place.row, nullptr, nullptr, nullptr};
        std::function<void()> press;
        // The caption holds for the rows that don't replace it in the switch. Name and Service go
        // on showing it, while refresh() overwrites it with the current choice on Sound, Language,
        // Motion and Palette.
        std::string caption = "SETTINGS_CHANGE";
        switch (place.row) {
            case Row::Sound: press = [this] { toggleSound(); }; break;
            case Row::Language: press = [this] { nextLanguage(); }; break;
            case Row::Name: press = [this] { changeName(); }; break;
            case Row::Motion: press = [this] { toggleMotion(); }; break;
            case Row::Palette: press = [this] { togglePalette(); }; break;
            case Row::Service: press = [this] { changeService(); }; break;
            case Row::Erase: press = [this] { askErase(); }, caption = "SETTINGS_ERASE"; break;
            case Row::Back: press = [this] { leave(); }, caption = "SETTINGS_BACK"; break;
        }
        const bool wide = *place.nameKey == 0;
        LocalizedLabelPtr label = LocalizedLabel::create(caption, 30);
        label->setTextColor(field::kTextGreen);
        line.button = textButton(wide ? kBigButton : kSmallButton, label, press);
        buttons_->addChild(line.button);
        if (!wide) {
            line.name = LocalizedLabel::create(place.nameKey, 30);
            line.name->setTextColor(field::kTextGreen);
            line.name->setAnchorPoint({0, 0.5f});
            addChild(line.name, 10);
        }
        // These two choices are free text, shown in a line of their own under the name. The line
        // starts empty and refresh() fills it.
        if (place.row == Row::Name || place.row == Row::Service) {
            line.value = LocalizedLabel::createWithString("", 22);
            line.value->setTextColor(engine::Color4{200, 255, 225, 255});
            line.value->setAnchorPoint({0, 0.5f});
            addChild(line.value, 10);
        }
        lines_.push_back(line);
    }
    // All rows must be in lines_ by now: line() answers a missing row with the first one, which
    // has no value label for refresh() to write to.
    refresh();

    engine::KeyListener keys;
    keys.onReleased = [this](engine::KeyCode key) { onKeyReleased(key); };
    engine::Director::instance().eventDispatcher().addKeyListener(std::move(keys), *this);
}

void SettingsLayer::layout() {
    // Buttons take the table's offsets as they are, while the labels, children of the layer
    // itself, need the centre added. The Name row at 180 has its button at y 180, its name at
    // middle + 196 and its value at middle + 158.
    const float middle = field::window().height / 2;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const RowPlace& place = kRows[i];
        Line& line = lines_[i];
        line.button->setPosition(line.name ? kButtonX : 0, place.y);
        if (!line.name) continue;
        // Rows with a value show it under their name.
        line.name->setPosition(centreX() + kNameX, middle + place.y + (line.value ? 16 : 0));
        if (line.value) line.value->setPosition(centreX() + kNameX, middle + place.y - 22);
    }
}

const SettingsLayer::Line& SettingsLayer::line(Row row) const {
    for (const Line& line : lines_)
        if (line.row == row) return line;
    // A row that isn't found gives the first line, so the reference is valid once build() has
    // added a row; on an empty lines_ it would not be.
    return lines_.front();
}

engine::MenuItem* SettingsLayer::button(Row row) const { return line(row).button.get(); }

std::string SettingsLayer::shownValue(Row row) const {
    const Line& shown = line(row);
    // Name and Service must answer from their value label, since their buttons carry the fixed
    // caption. For Erase and Back the result is simply the button's caption.
    if (shown.value) return shown.value->string();
    const engine::Label* label = buttonLabel(*shown.button);
    return label ? label->string() : "";
}

void SettingsLayer::refresh() {
    const PlayerSettings& choices = PlayerSettings::instance();
    const auto setButton = [this](Row row, const std::string& text) { buttonLabel(*button(row))->setString(text); };
    setButton(Row::Sound, onOff(SoundManager::getInstance()->getSoundState()));
    setButton(Row::Language, languageName(choices.language));
    setButton(Row::Motion, onOff(choices.reducedMotion));
    setButton(Row::Palette, onOff(choices.colourBlindPalette));
    line(Row::Name).value->setString(choices.displayName.empty() ? Utility::getLocalizedString("SETTINGS_NONE")
                                                                 : choices.displayName);
    // Settings gives the address in use, choices.stageServiceUrl the one the player typed. When
    // the typed one is empty but an address is in use, the default's note is added after a space.
    const std::string service = Settings::instance().stageService();
    if (service.empty()) {
        line(Row::Service).value->setString(Utility::getLocalizedString("SETTINGS_NONE"));
    } else {
        line(Row::Service).value->setString(
            service + (choices.stageServiceUrl.empty() ? " " + Utility::getLocalizedString("SETTINGS_DEFAULT") : ""));
    }
    traceChoices();
}

void SettingsLayer::traceChoices() {
    if (!trace::enabled()) return;
    const PlayerSettings& choices = PlayerSettings::instance();
    Json::Value event;
    event["event"] = "settings";
    event["sound"] = SoundManager::getInstance()->getSoundState();
    event["language"] = choices.language;
    event["reducedMotion"] = choices.reducedMotion;
    event["colourBlindPalette"] = choices.colourBlindPalette;
    event["displayName"] = choices.displayName;
    event["stageService"] = Settings::instance().stageService();
    trace::emit(event);
}

// Saves first, then applies, and redraws last so that the rows and the trace show the state after
// both.
void SettingsLayer::keep() {
    PlayerSettings::instance().save();
    PlayerSettings::instance().apply();
    refresh();
}

void SettingsLayer::toggleSound() {
    SoundManager::getInstance()->changeSoundState();
    refresh();
}

void SettingsLayer::nextLanguage() {
    PlayerSettings& choices = PlayerSettings::instance();
    const std::vector<std::string>& codes = PlayerSettings::languages();
    auto at = std::find(codes.begin(), codes.end(), choices.language);
    // With the codes en, ja, ko, zh: ja gives ko, zh is the last and gives "" (the device's), and
    // "", not being found, gives en. The end is tested before at + 1 is formed, and the list must
    // not be empty.
    choices.language = at == codes.end() ? codes.front() : (at + 1 == codes.end() ? "" : *(at + 1));
    // The choice has to be stored before the move below, because the new screen reads its language
    // from PlayerSettings.
    keep();
    // Every text of this screen anew, in the new language.
    Navigation::toSettings();
}

void SettingsLayer::toggleMotion() {
    PlayerSettings::instance().reducedMotion = !PlayerSettings::instance().reducedMotion;
    keep();
}

void SettingsLayer::togglePalette() {
    PlayerSettings::instance().colourBlindPalette = !PlayerSettings::instance().colourBlindPalette;
    keep();
}

void SettingsLayer::changeName() {
    std::weak_ptr<SettingsLayer> weak = std::static_pointer_cast<SettingsLayer>(shared_from_this());
    // The length limit is four times that of a name, as a UTF-8 character takes up to four bytes.
    // It is looser than the real rule, which submitName() checks.
    TextEntry::open(*this, Utility::getLocalizedString("SETTINGS_NAME"),
                    Utility::getLocalizedString("SETTINGS_TYPE_NAME"), PlayerSettings::instance().displayName,
                    kMaxDisplayNameLength * 4, "OK", Utility::getLocalizedString("NO"),
                    [weak](std::optional<std::string> typed) {
                        // No value means nothing was entered and the name stays; an empty string
                        // is a value and does go on to submitName().
                        if (auto layer = weak.lock(); layer && typed) layer->submitName(*typed);
                    });
}

void SettingsLayer::submitName(const std::string& typed) {
    // Both checks come before the loading overlay is opened, so a bad name or an unset service
    // costs no request.
    if (!displayNameFault(typed).empty()) return showMessage("SETTINGS_NAME_BAD");
    if (!StageService::configured()) return showMessage("SERVICE_UNREACHABLE");
    std::weak_ptr<SettingsLayer> weak = std::static_pointer_cast<SettingsLayer>(shared_from_this());
    // What to tell the player once the loading overlay has gone ("" nothing):
    // it stays at least half a second, and no alert shows over it.
    auto outcome = std::make_shared<std::string>();
    // The overlay's callback and the reply share outcome: the reply writes the message key, and
    // the callback reads it when the overlay ends. An empty key means success and shows nothing.
    TarviLoading::getInstance()->showLoadingWithCallback(this, [weak, outcome](int) {
        if (outcome->empty()) return;
        engine::Director::instance().mainThreadQueue()->post([weak, outcome] {
            if (auto layer = weak.lock()) layer->showMessage(*outcome);
        });
    });
    StageService::renamePlayer(typed, [weak, typed, outcome](ServiceReply reply) {
        auto layer = weak.lock();
        if (reply.ok()) {
            // The name as the service keeps it (its normal form).
            const Json::Value& kept = reply.body["name"];
            const std::string name = kept.isString() && displayNameFault(kept.asString()).empty() ? kept.asString()
                                                                                                   : typed;
            // The name is stored even if the player has left the screen, since the service has
            // already taken it. That is why this saves directly instead of through keep(), which
            // needs the layer.
            PlayerSettings::instance().displayName = name;
            PlayerSettings::instance().save();
            if (layer) layer->refresh();
        } else {
            *outcome = reply.kind == ServiceReply::Kind::Refused && reply.status == 400 ? "SETTINGS_NAME_BAD"
                                                                                         : "SERVICE_UNREACHABLE";
        }
        // Runs on success and failure alike, and after outcome is set, because ending the overlay
        // leads to the callback that reads it.
        TarviLoading::getInstance()->removeLoading();
    });
}

void SettingsLayer::changeService() {
    std::weak_ptr<SettingsLayer> weak = std::static_pointer_cast<SettingsLayer>(shared_from_this());
    TextEntry::open(*this, Utility::getLocalizedString("SETTINGS_SERVICE"),
                    Utility::getLocalizedString("SETTINGS_TYPE_SERVICE"), PlayerSettings::instance().stageServiceUrl,
                    kMaxServiceUrlBytes, "OK", Utility::getLocalizedString("NO"),
                    [weak](std::optional<std::string> typed) {
                        if (auto layer = weak.lock(); layer && typed) layer->submitService(*typed);
                    });
}

void SettingsLayer::submitService(const std::string& typed) {
    std::string url;
    // The check also hands back the address through url, and that form is stored, not the typed
    // text. On a fault the function returns before anything is changed.
    if (!PlayerSettings::serviceUrlFault(typed, url).empty()) return showMessage("SETTINGS_SERVICE_BAD");
    PlayerSettings::instance().stageServiceUrl = url;
    keep();
}

void SettingsLayer::askErase() {
    auto alert = TarviAlert::getInstance();
    // When the alert can't be shown, its texts and callback are left alone, as they may belong to
    // another message.
    if (!alert->showAlert(this)) return;
    alert->setTitle(Utility::getLocalizedString("SETTINGS_ERASE"));
    alert->setText(Utility::getLocalizedString("SETTINGS_ERASE_CONFIRM"),
                   Utility::getLocalizedString("SETTINGS_ERASE_YES"), Utility::getLocalizedString("NO"));
    std::weak_ptr<SettingsLayer> weak = std::static_pointer_cast<SettingsLayer>(shared_from_this());
    alert->setCallback([weak](int tag) {
        // The right button alone confirms; any other tag leaves the save data as it is.
        if (tag != TarviAlert::kRightTag) return;
        // After the alert has gone: the erase may put up another.
        engine::Director::instance().mainThreadQueue()->post([weak] {
            if (auto layer = weak.lock()) layer->erase();
        });
    });
}

void SettingsLayer::erase() {
    SoundManager::getInstance()->stopBgm();
    std::string error;
    eraseSaveData(error);
    // Success is judged by error staying empty. After a failure the rows are redrawn from what the
    // settings now hold and the player stays here; the fresh start is for a completed erase.
    if (!error.empty()) {
        refresh();
        return showMessage("SETTINGS_ERASE_FAILED");
    }
    Navigation::toFreshStart();
}

void SettingsLayer::leave() { Navigation::toMenu(); }

void SettingsLayer::showMessage(const std::string& messageKey) {
    showError(messageKey);
    setStatus("");  // the rows fill the middle of this screen: the alert says it all
}

void SettingsLayer::onKeyReleased(engine::KeyCode key) {
    // While an alert is up, Back must not also leave the screen beneath it.
    if (key == engine::KeyCode::Back && !TarviAlert::isVisibleAlert()) leave();
}
