// Menus in the touch flow: a swallowing menu in front of a listening layer,
// pressed looks that follow the finger, and activation only on release inside.

#include "engine/event/Events.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "tests/engine/EngineFixture.h"

namespace {

using engine::MenuItem;
using engine::MenuItemPtr;
using engine::TouchPhase;
using engine::Vec2;

// Sends touches at fixed points through the event dispatcher and reads the outcome from a shared
// log and from the items' selected state. The fixture stacks a menu with two items over a layer
// that claims what reaches it, so each touch leaves a trace from an item, from the layer or, if it
// is swallowed without activation, from neither. Items are built from plain white sprites, since
// only their size and visibility matter.
engine::SpritePtr look(int width, int height) {
    return engine::Sprite::create(
        engine::Texture::fromPixels(width, height, std::vector<uint8_t>(size_t(width) * height * 4, 255)));
}

/// The window centre is (320, 568); the menu sits there.
constexpr Vec2 kOnPlay{330, 570}, kOnQuit{330, 470}, kOffItems{100, 100};

// The members are public because the table of disabling steps gets the fixture as a MenuTouch
// reference, through which protected members could not be reached from a test.
class MenuTouch : public enginetest::DirectorTest {
public:
    engine::ScenePtr scene;
    engine::MenuPtr menu;
    MenuItemPtr play, quit;
    std::vector<std::string> log;

    void SetUp() override {
        DirectorTest::SetUp();
        scene = runEmptyScene();
        // A full-window layer behind the menu that claims every touch.
        auto layer = engine::Layer::create();
        engine::TouchListener l;
        // The comma expression logs the touch and then returns true, which claims it.
        l.onBegan = [this](engine::Touch&) { return log.push_back("layer began"), true; };
        l.onEnded = [this](engine::Touch&) { log.push_back("layer ended"); };
        director().eventDispatcher().addTouchListener(l, *layer);
        scene->addChild(layer);

        auto callback = [this](MenuItem& item) { log.push_back(item.name() + " activated"); };
        // Items are centred on their position, so this one covers x 270 to 370 and y 543 to 593,
        // with kOnPlay inside it.
        play = MenuItem::create(look(100, 50), look(100, 50), look(100, 50), callback);
        play->setName("play");
        // Has only the normal look, for the test of an item without a pressed one.
        quit = MenuItem::create(look(100, 50), nullptr, nullptr, callback);
        quit->setName("quit");
        // Moves the item's centre to y 468, so it covers y 443 to 493: kOnQuit hits it and kOnPlay
        // does not.
        quit->setPosition(0, -100);
        menu = engine::Menu::create({play, quit});
        // The higher z puts the menu in front of the layer, so it is asked first.
        scene->addChild(menu, 1);
    }
    void touch(TouchPhase phase, Vec2 at) { director().eventDispatcher().dispatchTouch(phase, 0, at); }
    void tap(Vec2 at) {
        touch(TouchPhase::Began, at);
        touch(TouchPhase::Ended, at);
    }
};

TEST_F(MenuTouch, ATouchOnAnItemIsSwallowedAndOneElsewhereFallsThrough) {
    tap(kOnPlay);
    EXPECT_EQ(log, std::vector<std::string>{"play activated"});
    log.clear();
    tap(kOffItems);
    EXPECT_EQ(log, (std::vector<std::string>{"layer began", "layer ended"}));
}

TEST_F(MenuTouch, DisabledItemsAndMenusDoNotClaim) {
    struct Case {
        const char* name;
        std::function<void(MenuTouch&)> disable;
    };
    const std::vector<Case> cases = {
        {"disabled item", [](MenuTouch& t) { t.play->setEnabled(false); }},
        {"hidden item", [](MenuTouch& t) { t.play->setVisible(false); }},
        {"disabled menu", [](MenuTouch& t) { t.menu->setEnabled(false); }},
        {"hidden menu", [](MenuTouch& t) { t.menu->setVisible(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Switches off one thing only; the four calls at the end of the pass undo whichever it
        // was, so the cases do not add up.
        c.disable(*this);
        log.clear();
        tap(kOnPlay);
        EXPECT_EQ(log, (std::vector<std::string>{"layer began", "layer ended"}));
        play->setEnabled(true);
        play->setVisible(true);
        menu->setEnabled(true);
        menu->setVisible(true);
    }
}

TEST_F(MenuTouch, ReleasingOffTheItemDoesNotActivateIt) {
    touch(TouchPhase::Began, kOnPlay);
    EXPECT_TRUE(play->isSelected());
    touch(TouchPhase::Moved, kOffItems);
    EXPECT_FALSE(play->isSelected());
    touch(TouchPhase::Moved, kOnQuit);  // onto another item: neither is pressed
    EXPECT_FALSE(play->isSelected());
    EXPECT_FALSE(quit->isSelected());
    // The release is over an enabled item, but the touch began on the other one, so neither
    // callback runs.
    touch(TouchPhase::Ended, kOnQuit);
    EXPECT_TRUE(log.empty());  // the layer never saw the touch either

    touch(TouchPhase::Began, kOnPlay);
    touch(TouchPhase::Moved, kOffItems);
    touch(TouchPhase::Moved, kOnPlay);  // back on: pressed again, and a release here counts
    EXPECT_TRUE(play->isSelected());
    touch(TouchPhase::Ended, kOnPlay);
    EXPECT_FALSE(play->isSelected());
    EXPECT_EQ(log, std::vector<std::string>{"play activated"});
}

TEST_F(MenuTouch, ACancelledTouchActivatesNothing) {
    touch(TouchPhase::Began, kOnPlay);
    touch(TouchPhase::Cancelled, kOnPlay);
    EXPECT_FALSE(play->isSelected());
    EXPECT_TRUE(log.empty());
}

TEST_F(MenuTouch, AnItemShowsExactlyOneLook) {
    // Lists the visibility of the item's children in order, one entry for each look it has.
    auto shown = [](const MenuItem& item) {
        std::vector<bool> visible;
        for (const auto& child : item.children()) visible.push_back(child->isVisible());
        return visible;
    };
    // Children in the order the looks were set: normal, selected, disabled.
    EXPECT_EQ(shown(*play), (std::vector<bool>{true, false, false}));
    play->select();
    EXPECT_EQ(shown(*play), (std::vector<bool>{false, true, false}));
    // The item is still selected from the step above, so this shows that the disabled look takes
    // precedence over the pressed one.
    play->setEnabled(false);
    EXPECT_EQ(shown(*play), (std::vector<bool>{false, false, true}));
    quit->select();  // no pressed look: the normal one stays
    // One entry only: the looks passed as null added no child.
    EXPECT_EQ(shown(*quit), std::vector<bool>{true});
    EXPECT_EQ(play->contentSize(), engine::Size(100, 50));
    // The rectangle is relative to the menu: half of 100 by 50 on either side of the item's
    // position at 0, 0.
    EXPECT_EQ(play->rect(), engine::Rect(-50, -25, 100, 50));
}

TEST_F(MenuTouch, AnItemMayRemoveItsMenuFromItsCallback) {
    // Drops the scene's and the fixture's references while the item's own callback is still
    // running, so the touch code must not rely on them to keep the menu and item alive until it
    // returns.
    play->setCallback([this](MenuItem&) {
        menu->removeFromParent();
        menu.reset();
        play.reset();
        quit.reset();
    });
    tap(kOnPlay);
    // Only the layer is left of the two children.
    EXPECT_EQ(scene->children().size(), 1u);
    tap(kOnPlay);
    // The log holds just the second tap, which now reaches the layer. The first was still
    // swallowed by the menu, and the replaced callback writes nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"layer began", "layer ended"}));
}

}  // namespace

namespace {

// With a smallest touch area, a touch beside a small item hits it (the
// nearest one when two are near), one farther away falls through; the play
// item is 100 × 50 at the centre, quit 100 below it.
TEST_F(MenuTouch, ASmallestTouchAreaGrowsSmallItemsAboutTheirCentres) {
    const float perUnit = director().frameSize().width / director().winSize().width;
    director().setMinimumTouchSize(120 * perUnit);  // 120 design units
    tap({320, 568 + 38});  // 13 above play's top edge, inside its 120-unit area
    tap({320, 568 - 45});  // inside both grown areas, nearer play's centre
    tap({320, 568 + 65});  // beyond the area
    director().setMinimumTouchSize(0);
    tap({320, 568 + 38});
    EXPECT_EQ(log, (std::vector<std::string>{"play activated", "play activated", "layer began", "layer ended",
                                             "layer began", "layer ended"}));
}

}  // namespace
