// The result overlay and its buttons, next and retry, the picture of the
// field with its square crop, sharing, and the clear with less motion.

#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "screens/game/GameFixture.h"
#include "screens/game/ResultLayer.h"
#include "screens/menu/MenuLayer.h"
#include "services/DataManager.h"
#include "services/DataSprite.h"
#include "services/Motion.h"

namespace {

// Plays attempts to their end and checks what follows: the result overlay, its buttons, the share
// panel with its picture, and the bonus paid for sharing. The shared helper wins on a level
// without stage balls, where one dropped ball is enough for a clear, and returns once the overlay
// shows. Two delays shape the tests: the overlay comes about 30 frames after the end, and a share
// bonus about 240 frames after the share. Points, stage records and the pending bonus amount are
// kept in DataManager, so their order relative to the choice and the clear matters.
class Results : public GameTest {
protected:
    // Clears the stage on screen (an empty field) and waits for the result.
    void clearEmptyField(const std::shared_ptr<GameLayer>& layer) {
        // Size 1 costs 3 points and sets the bonus for the next share, so tests that need an exact
        // number of points set it after this helper.
        ASSERT_TRUE(game().chooseSize(1));
        drop(320);
        stepToEnd(layer);
        ASSERT_TRUE(layer->isCleared());
        // One frame past the half second that the overlay waits, so it is visible on return.
        game().step(31);
    }
};

// The two stages differ in picture, frame size and place of the button, while its tag stays
// kNextTag.
TEST_F(Results, NextButtonLookAndPlaceByStage) {
    struct Case {
        int stage;
        const char* image;
        engine::Size frame;
        engine::Vec2 place;
    } cases[] = {
        {4, "result/btn_next.png", {240, 240}, {0, -170}},
        {5, "result/btn_next2.png", {440, 100}, {0, -355}},
    };
    for (const Case& c : cases) {
        auto layer = openLevel(c.stage, {});
        // Recorded before the clear, so that the result of stage 5 finds a next stage to offer.
        for (int s : {1, 2, 3}) DataManager::getInstance()->setStageData(s);  // stage 5 needs three of 1–4
        clearEmptyField(layer);
        engine::MenuItem* next = layer->resultLayer()->mainButton();
        EXPECT_TRUE(layer->resultLayer()->isVisible());
        EXPECT_TRUE(next->isVisible());
        EXPECT_EQ(next->tag(), ResultLayer::kNextTag);
        EXPECT_EQ(next->position(), c.place) << "stage " << c.stage;
        EXPECT_EQ(next->normalImage()->textureRect().size, c.frame) << "stage " << c.stage;
        // The extension is part of the match: "btn_next.png" does not occur in "btn_next2.png", so
        // the two pictures cannot be confused.
        EXPECT_NE(next->normalImage()->texture()->path().find(c.image), std::string::npos) << "stage " << c.stage;
        EXPECT_FALSE(layer->resultLayer()->gameOverLabel()->isVisible());
        EXPECT_FALSE(layer->resultLayer()->contentLayer()->children().empty()) << "the clear animation";
    }
}

// A clear bursts through its five pictures; with less motion asked for, its
// last picture shows at once and the glow behind it comes in slower.
TEST_F(Results, LessMotionShowsTheClearsLastPictureAtOnce) {
    struct Case {
        bool reduced;
        const char* firstPicture;
        bool glowWholeAfterASecond;
    } cases[] = {{false, "result/1.png", true}, {true, "result/5.png", false}};
    for (const Case& c : cases) {
        // Set before the clear because the first picture is chosen when the result appears.
        Motion::setReduced(c.reduced);
        auto layer = openLevel(10, {});
        clearEmptyField(layer);  // the result's first frame
        engine::Node* content = layer->resultLayer()->contentLayer();
        // The order of the children matters: the glow is added first and so lies behind the burst.
        ASSERT_EQ(content->children().size(), 2u);
        auto* glow = dynamic_cast<engine::Sprite*>(content->children()[0].get());
        auto* burst = dynamic_cast<engine::Sprite*>(content->children()[1].get());
        ASSERT_TRUE(glow && burst);
        EXPECT_NE(burst->texture()->path().find(c.firstPicture), std::string::npos) << "reduced " << c.reduced;
        // After 60 frames both cases have reached the last picture, but only the full animation
        // has its glow at opacity 255.
        game().step(60);
        EXPECT_NE(burst->texture()->path().find("result/5.png"), std::string::npos) << "reduced " << c.reduced;
        EXPECT_EQ(glow->opacity() == 255, c.glowWholeAfterASecond) << "reduced " << c.reduced;
        // The setting outlives the layer, so it is turned off again for whatever runs next.
        Motion::setReduced(false);
    }
}

// With no next stage the main button is hidden, so a tap on the open screen has to lead home
// instead. The scene changes on the step after the touch ends.
TEST_F(Results, ClearWithoutANextStageReturnsHomeOnAnyTap) {
    auto layer = openLevel(10, {});
    clearEmptyField(layer);
    EXPECT_TRUE(layer->resultLayer()->noNext());
    EXPECT_FALSE(layer->resultLayer()->mainButton()->isVisible());
    const engine::Vec2 somewhere(400, 300);
    game().touch(engine::TouchPhase::Began, somewhere);
    game().touch(engine::TouchPhase::Ended, somewhere);
    game().step();
    EXPECT_NE(MenuLayer::fromScene(engine::Director::instance().runningSceneRef()), nullptr);
}

TEST_F(Results, ResultShowsHalfASecondAfterTheEnd) {
    auto layer = play(7, {});
    drop(320);
    stepToEnd(layer);
    EXPECT_FALSE(layer->resultLayer()->isVisible());
    // Frames 29 and 31 after the end bracket the half second, 30 frames. By then the picture must
    // also be on the panel and written to disk.
    game().step(29);
    EXPECT_FALSE(layer->resultLayer()->isVisible());
    game().step(2);
    EXPECT_TRUE(layer->resultLayer()->isVisible());
    EXPECT_TRUE(layer->sharePanel()->isVisible());
    EXPECT_NE(layer->sharePanel()->childByTag(GameLayer::kPictureTag), nullptr);
    EXPECT_TRUE(engine::FileUtils::instance().exists(game().writableDir() + "screenshot.png"));
}

TEST_F(Results, NextStaysOnTheScreenUpToStageFiftyThenLoadsTheAdditionalStage) {
    auto layer = openLevel(49, {});
    game().setLevelText(50, formatLevelText({}));  // stage 50 is played on the same screen: empty too
    clearEmptyField(layer);
    layer->resultLayer()->pushResultBtn(*layer->resultLayer()->mainButton());
    EXPECT_EQ(layer->stageNumber(), 50);
    EXPECT_EQ(layer->stageLabel()->string(), "STAGE 50");
    EXPECT_FALSE(layer->resultLayer()->isVisible());
    EXPECT_NE(layer->sizeButton(1), nullptr);

    // Going past 50 takes more than the clear: maxStage is raised to 51 and stages 46 to 48 are
    // recorded before stage 50 is won.
    DataManager::getInstance()->setIntData("maxStage", 51);
    for (int s : {46, 47, 48}) DataManager::getInstance()->setStageData(s);
    clearEmptyField(layer);
    ASSERT_TRUE(layer->resultLayer()->mainButton()->isVisible());
    layer->resultLayer()->pushResultBtn(*layer->resultLayer()->mainButton());
    // The additional stage opens in a new scene, which the step brings on. The test still holds
    // the old layer, so the new one cannot reuse its address and the comparison of pointers is
    // sound.
    game().step();
    auto next = game().layer();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, layer);
    EXPECT_EQ(next->stageNumber(), 51);
}

// Nothing is dropped here; the stage ball alone ends the attempt as a loss. A loss has no share
// panel, and retry keeps the stage number.
TEST_F(Results, RetryAfterALossStartsANewChoice) {
    auto layer = play(7, {{5, 0, 0, 10, 5}});
    stepToEnd(layer);
    game().step(31);
    ASSERT_TRUE(layer->resultLayer()->isVisible());
    EXPECT_FALSE(layer->sharePanel()->isVisible());
    engine::MenuItem* retry = layer->resultLayer()->mainButton();
    EXPECT_EQ(retry->tag(), ResultLayer::kRetryTag);
    EXPECT_EQ(retry->position(), engine::Vec2(0, -130));
    layer->resultLayer()->pushResultBtn(*retry);
    EXPECT_FALSE(layer->resultLayer()->isVisible());
    EXPECT_NE(layer->sizeButton(0), nullptr);
    EXPECT_EQ(layer->stageNumber(), 7);
}

// The picture's square starts at the highest Enemy less half the window,
// mapped into the picture and kept inside it.
TEST_F(Results, ScreenshotCropFollowsTheHighestEnemy) {
    // The crop is the highest Enemy less 320, never below 0: 700 gives 380, while 319 would give
    // -1 and becomes 0. In {300, 700} only the higher ball counts.
    struct Case {
        std::vector<float> enemyHeights;
        float crop;
    } cases[] = {{{}, 0}, {{100, 300}, 0}, {{319}, 0}, {{300, 700}, 380}, {{1000}, 680}, {{1500}, 1180}};
    for (const Case& c : cases) {
        // The descriptions only provide the right number of Enemy balls; the heights are set by
        // hand below, with no frame stepped before the screenshot that could move them.
        std::vector<BallDescription> balls(c.enemyHeights.size(), {5, 0, 0, -5, 5});
        auto layer = play(7, balls);
        for (size_t i = 0; i < c.enemyHeights.size(); ++i)
            layer->balls()[i]->setPosition(100 + 50 * float(i), c.enemyHeights[i]);
        layer->getScreenshot(0);
        EXPECT_FLOAT_EQ(layer->cropHeight(), c.crop);
        layer->addSS();
        auto* picture = dynamic_cast<engine::Sprite*>(layer->sharePanel()->childByTag(GameLayer::kPictureTag).get());
        ASSERT_NE(picture, nullptr);
        const float w = float(layer->renderTexture()->width()), h = float(layer->renderTexture()->height());
        const float H = game().winSize().height;
        // Scales the crop to the picture and takes off half its side. For a 640 by 1136 picture of
        // a window that size, 380 gives 60, and 1180 gives 860, held at 496 so that the square
        // ends inside. The picture must be at least as tall as wide, or clamp gets its bounds in
        // the wrong order.
        float y0 = std::clamp(c.crop * h / H - w / 2, 0.0f, h - w);
        EXPECT_FLOAT_EQ(picture->textureRect().origin.y, y0);
        EXPECT_EQ(picture->textureRect().size, engine::Size(w, w));
        EXPECT_TRUE(picture->isFlippedY());
        // The square is shown 280 wide whatever the size of the render texture.
        EXPECT_FLOAT_EQ(picture->scaleX(), 280 / w);
        // Checks the expected value itself: with a crop of 0 the formula goes negative and must be
        // held at the picture's edge.
        if (c.crop == 0) {
            EXPECT_EQ(y0, 0);
        }
    }
}

TEST_F(Results, SharingThePictureGrantsTheBonusFourSecondsLater) {
    auto layer = openLevel(7, {});
    clearEmptyField(layer);
    DataSprite::getInstance()->unscheduleAll();  // no regenerated point in between
    DataManager::getInstance()->setIntData("point", 40);
    // Stage 7 was uncleared when the size was chosen, so the bonus is 25 and the clear since then
    // has not lowered it.
    int bonus = DataManager::getInstance()->getIntData("tmpInsentive", 0);
    EXPECT_EQ(bonus, 25);
    host_->clear();
    engine::MenuItem* share = nullptr;
    // The panel holds the picture as well as the menu, so the menu is found by type; its first
    // child is the share button.
    for (const engine::NodePtr& child : layer->sharePanel()->children())
        if (dynamic_cast<engine::Menu*>(child.get())) share = dynamic_cast<engine::MenuItem*>(child->children().at(0).get());
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->tag(), 1);
    share->activate();
    // Fatal on purpose: the lines below index the first two calls.
    ASSERT_GE(host_->calls().size(), 2u);
    EXPECT_EQ(host_->calls()[0].name, "openTweetDialogWithImage");
    // rfind with position 0 can match only at the very start, so this tests the beginning of the
    // text and leaves its end open.
    EXPECT_EQ(host_->calls()[0].args.at(0).rfind("STAGE 7\nCLEAR!!\n\n「Pomu+」(iPhone/Android)\n", 0), 0u);
    EXPECT_EQ(host_->calls()[0].args.at(1), game().writableDir() + "screenshot.png");
    EXPECT_EQ(host_->calls()[1],
              (RecordingHost::Call{"sendEvent", {"Pomu+【シェア（他）】", "Twitter", "Twitter", "1"}}));
    // Four seconds are 240 frames: nothing yet at 239, and 40 + 25 = 65 by 241.
    game().step(239);
    EXPECT_EQ(DataManager::getInstance()->getIntData("point", 0), 40);
    game().step(2);
    EXPECT_EQ(DataManager::getInstance()->getIntData("point", 0), 65);
}

// A share bonus pending when the next attempt ends is still granted, and it
// is the offered 100 (not the 25 that the choice in between set for the next share).
TEST_F(Results, PendingShareBonusSurvivesTheEndOfTheNextAttempt) {
    // The order is what counts: share for 100, pay 2 points for size 0, which leaves 0 and sets
    // the next bonus to 25, then lose before the 100 arrives.
    auto layer = openLevel(7, {{5, 0, 0, 10, 5}});
    DataSprite::getInstance()->unscheduleAll();  // no regenerated point in between
    DataManager::getInstance()->setIntData("point", 2);
    layer->selectLayer()->removeAllChildren();
    layer->gameStart(0);
    ASSERT_NE(layer->shareOfferButton(), nullptr);
    layer->shareOfferButton()->activate();
    ASSERT_TRUE(game().chooseSize(0));
    stepToEnd(layer);  // lost within two seconds
    // Fewer than 240 frames have run, so the bonus is still pending when the attempt ends; a
    // longer attempt would not test this.
    EXPECT_LT(game().frames(), 240u);
    EXPECT_EQ(DataManager::getInstance()->getIntData("point", 0), 0);
    game().step(240);
    EXPECT_EQ(DataManager::getInstance()->getIntData("point", 0), 100);
    EXPECT_EQ(DataManager::getInstance()->getIntData("tmpInsentive", 0), 25) << "the next share's bonus stays";
}

// Sharing from a greyed choice: when the bonus comes, the choice is built
// again for the new points.
TEST_F(Results, ShareBonusRebuildsTheChoiceOnScreen) {
    // With 2 points only size 0 is affordable. The bonus arrives while this choice is still on
    // screen, and the points end at 100, not 102.
    auto layer = openLevel(7, {{5, 0, 0, 10, 5}});
    DataSprite::getInstance()->unscheduleAll();  // no regenerated point in between
    DataManager::getInstance()->setIntData("point", 2);
    layer->selectLayer()->removeAllChildren();
    layer->gameStart(0);
    ASSERT_NE(layer->shareOfferButton(), nullptr);
    EXPECT_FALSE(layer->sizeButton(1)->isEnabled());
    layer->shareOfferButton()->activate();
    game().step(241);
    EXPECT_EQ(DataManager::getInstance()->getIntData("point", 0), 100);
    // 100 points cover every price, so the rebuilt choice has neither offer nor banner, and its
    // layer moves to the lower place used without the offer.
    for (int tag = 0; tag < 3; ++tag) EXPECT_TRUE(layer->sizeButton(tag)->isEnabled()) << tag;
    EXPECT_EQ(layer->shareOfferButton(), nullptr);
    EXPECT_EQ(layer->childByTag(GameLayer::kBannerTag), nullptr);
    EXPECT_EQ(layer->selectLayer()->position(), engine::Vec2(0, -100));
    // Counts the menus because buttons found by tag would not reveal an old choice left beneath
    // the new one.
    size_t menus = 0;
    for (const engine::NodePtr& child : layer->selectLayer()->children())
        menus += dynamic_cast<engine::Menu*>(child.get()) != nullptr;
    EXPECT_EQ(menus, 1u) << "one choice, not two";
    ASSERT_TRUE(game().chooseSize(2));
}

// The bonus granted is the one shown when the player shared (the offer's 100,
// the panel's 25), also when the player leaves the game screen within 4 s.
TEST_F(Results, ShareBonusIsTheOneShownWhereverThePlayerGoes) {
    enum class From { Offer, Panel };
    enum class Then { Stay, HomeButton, BackKey };
    struct Case {
        From from;
        Then then;
        int before, after;
    } cases[] = {
        {From::Offer, Then::Stay, 2, 100},  {From::Offer, Then::HomeButton, 2, 100},
        {From::Offer, Then::BackKey, 2, 100}, {From::Panel, Then::Stay, 40, 65},
        {From::Panel, Then::HomeButton, 40, 65}, {From::Panel, Then::BackKey, 40, 65},
    };
    // Each row pairs a place to share from with a way to go on. The offer starts at 2 points and
    // ends at 100; the panel adds its 25 to 40, giving 65.
    for (const Case& c : cases) {
        auto layer = openLevel(7, {});
        if (c.from == From::Panel) clearEmptyField(layer);
        DataSprite::getInstance()->unscheduleAll();  // no regenerated point in between
        // Set after the clear, which has already taken the price of a size, so the row's starting
        // points are exact.
        DataManager::getInstance()->setIntData("point", c.before);
        if (c.from == From::Offer) {
            layer->selectLayer()->removeAllChildren();
            layer->gameStart(0);
            ASSERT_NE(layer->shareOfferButton(), nullptr);
            layer->shareOfferButton()->activate();
        } else {
            for (const engine::NodePtr& child : layer->sharePanel()->children())
                if (dynamic_cast<engine::Menu*>(child.get()))
                    dynamic_cast<engine::MenuItem*>(child->children().at(0).get())->activate();
        }
        game().step(60);
        // Home is a different button on each path: the choice has its back button, the result its
        // own home button.
        if (c.then == Then::HomeButton) {
            if (c.from == From::Offer)
                layer->backButton()->activate();
            else
                layer->resultLayer()->pushResultBtn(*layer->resultLayer()->homeButton());
        }
        if (c.then == Then::BackKey) game().pressBack();
        // Staying makes 60 + 181 = 241 frames, just past the four seconds. Leaving checks after
        // only 62, so the bonus must be paid on the way out rather than lost with the screen.
        game().step(c.then == Then::Stay ? 181 : 2);
        EXPECT_EQ(game().layer() == nullptr, c.then != Then::Stay);
        EXPECT_EQ(DataManager::getInstance()->getIntData("point", 0), c.after)
            << int(c.from) << " then " << int(c.then);
        // Runs well past the moment when the delayed bonus would have come, to show that leaving
        // early does not pay it a second time.
        game().step(240);
        EXPECT_EQ(DataManager::getInstance()->getIntData("point", 0), c.after) << "granted once";
    }
}

}  // namespace
