/*
 * Builds the editor's texts, labels and button pictures. A button is a plain node that takes its
 * caption through the label function, so both share one font choice. Nothing is kept between
 * calls: the on and chosen looks are fixed when a button is built, and a change of state needs a
 * new one.
 */
#include "screens/editor/EditorLook.h"

#include "engine/platform/Application.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "overlays/LocalizedLabel.h"
#include "text/Utility.h"

namespace editorlook {

namespace {

constexpr const char* kTile = "stage/stagebg_off.png";

}  // namespace

std::string text(const std::string& key, std::initializer_list<std::string> args) {
    std::string out = Utility::getLocalizedString(key);
    size_t at = 0;
    for (const std::string& arg : args) {
        at = out.find("%s", at);
        if (at == std::string::npos) break;
        out.replace(at, 2, arg);
        // Skips past the inserted text, so a "%s" inside an argument is not filled in turn:
        // "%s/%s" with "%s" and "5" gives "%s/5". Surplus arguments are dropped, and surplus marks
        // stay in the text.
        at += arg.size();
    }
    return out;
}

engine::LabelPtr label(const std::string& shown, float size, engine::Color4 colour) {
    // The thin app font has Latin letters only.
    auto made = engine::currentLanguage() == engine::Language::English
                    ? engine::Label::createWithFont(shown, LocalizedLabel::kAppFont, size, LocalizedLabel::kAppSmallFont)
                    : engine::Label::createWithSystemFont(shown, size);
    made->setTextColor(colour);
    return made;
}

engine::NodePtr button(engine::Size size, const std::string& caption, float textSize, bool on, bool chosen) {
    auto node = engine::Node::create();
    node->setContentSize(size);
    // A dark fill so the caption reads over the field's paths.
    auto fill = engine::ColorLayer::create(engine::Color4{0, 0, 0, 200}, size.width - 4, size.height - 4);
    // Half of the 4 units taken off, which centres the fill: at width 100 it spans 2 to 98.
    fill->setPosition(2, 2);
    node->addChild(fill, 0);
    if (chosen) {
        auto glow = engine::ColorLayer::create(engine::Color4{0, 90, 50, 255}, size.width - 8, size.height - 8);
        glow->setPosition(4, 4);
        node->addChild(glow, 1);
    }
    auto tile = engine::Sprite::create(kTile);
    const engine::Size picture = tile->contentSize();
    // Each axis scales on its own, so the tile's proportions may change; an empty picture would
    // divide by zero.
    if (picture.width > 0 && picture.height > 0) tile->setScale(size.width / picture.width, size.height / picture.height);
    tile->setPosition(size.width / 2, size.height / 2);
    tile->setOpacity(on ? 255 : 90);
    node->addChild(tile, 2);
    // Off wins over chosen here: such a button keeps its glow but gets the dim caption.
    auto words = label(caption, textSize, on ? (chosen ? engine::Color4{200, 255, 225, 255} : kGreen) : kDimGreen);
    words->setDimensions(size.width - 8, 0);
    words->setAlignment(engine::TextAlign::Center);
    words->setPosition(size.width / 2, size.height / 2);
    node->addChild(words, 3);
    return node;
}

}  // namespace editorlook
