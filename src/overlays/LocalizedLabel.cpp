/*
 * Makes labels either from a looked-up message key or from text used as given, then picks a font
 * to suit. The lookup's base-text flag is stored on the label first, because the font choice that
 * follows reads it.
 */
#include "overlays/LocalizedLabel.h"

#include "engine/platform/Application.h"
#include "text/Utility.h"

std::shared_ptr<LocalizedLabel> LocalizedLabel::create(const std::string& key, float size) {
    auto label = std::make_shared<LocalizedLabel>();
    label->setScale(0.5f);
    label->isBaseText_ = false;
    // The doubled size is cut to a whole number: 18.3 asks for 36, while createWithString keeps
    // the fraction.
    label->setLocalizedString(key, static_cast<int>(size * 2));
    return label;
}

std::shared_ptr<LocalizedLabel> LocalizedLabel::createWithString(const std::string& text, float size) {
    auto label = std::make_shared<LocalizedLabel>();
    label->setScale(0.5f);
    label->isBaseText_ = true;
    label->setString(text);
    label->setSystemFont(size * 2);
    return label;
}

void LocalizedLabel::setLocalizedString(const std::string& key, int size) {
    LocalizedText looked = Utility::lookUp(key);
    isBaseText_ = looked.isBaseText;
    setString(looked.text);
    if (looked.useAppFont) {
        setLocalizedFont(static_cast<float>(size));
    } else {
        setSystemFont(static_cast<float>(size));
    }
}

void LocalizedLabel::setLocalizedFont(float size) {
    if (engine::currentLanguage() == engine::Language::English || isBaseText_) {
        setFont(kAppFont, size, kAppSmallFont);
    } else {
        setSystemFont(size);
    }
}
