#pragma once
// The main menu on a window of a given size, in a language, headless on a
// thread of its own; and the check that a button is big enough for a thumb
// with its caption legible there.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "engine/platform/Application.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "screens/game/HeadlessGame.h"
#include "screens/menu/MenuLayer.h"
#include "support/OnWindow.h"

/// Runs `body` with a new menu on a window of `pixels` (CSS pixels: a page at
/// a device pixel ratio of 1) in `language`; `px` is pixels per design unit.
inline void withMenuOn(engine::Size pixels, const std::string& language,
                       const std::function<void(MenuLayer& menu, float px)>& body) {
    std::thread([&] {
        engine::setLanguage(language);
        HeadlessGameOptions options;
        options.resourceDir = POMU_RESOURCE_DIR;
        options.frame = pixels;
        {
            HeadlessGame game(options);
            engine::Director::instance().replaceScene(MenuLayer::createScene());
            game.step(2);
            auto menu = MenuLayer::fromScene(engine::Director::instance().runningSceneRef());
            EXPECT_TRUE(menu);
            if (menu) body(*menu, pixels.width / engine::Director::instance().winSize().width);
        }
        engine::setLanguage("");
    }).join();
}

/// Expects `button` wholly on the window, at least 44 × 44 pixels (`px` per
/// design unit), each caption on it at least 12 pixels high and no wider than it.
inline void expectThumbSized(const engine::MenuItem& button, float px, const std::string& where) {
    expectOnWindow(button, where);
    const engine::Rect r = onWindow(button);
    EXPECT_GE(r.size.width * px, 44) << where;
    EXPECT_GE(r.size.height * px, 44) << where;
    for (const engine::NodePtr& child : button.children()) {
        auto label = std::dynamic_pointer_cast<engine::Label>(child);
        if (!label) continue;
        const float high = label->convertToWorldSpace({0, 1}).y - label->convertToWorldSpace({0, 0}).y;
        EXPECT_GE(label->fontSize() * high * px, 12) << where << ": " << label->string();
        EXPECT_LE(onWindow(*label).size.width, r.size.width + 0.5f) << where << ": " << label->string();
    }
}
