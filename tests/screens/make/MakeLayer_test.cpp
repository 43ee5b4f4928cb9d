// The MAKE page's list as a service reply gives it: the rows shown five at a
// time, what of a reply is left out, and every button big enough for a thumb
// with its caption legible on a phone and on a wide window.

#include <gtest/gtest.h>

#include "screens/make/MakeLayer.h"
#include "support/MenuOnWindow.h"

namespace {

/// A reply of `count` stages with sound ids, and three entries that are not.
Json::Value reply(int count) {
    Json::Value body;
    for (int i = 0; i < count; ++i) {
        Json::Value stage;
        stage["id"] = "0000000" + std::to_string(i);
        stage["plays"] = 10 + i;
        stage["clears"] = i == 0 ? -3 : i;  // a count below 0 shows as 0
        body["stages"].append(stage);
    }
    body["stages"].append(Json::Value("0000000X"));  // not an object
    Json::Value badId;
    badId["id"] = "../../etc";
    body["stages"].append(badId);
    body["stages"].append(Json::Value(Json::objectValue));
    return body;
}

/// Runs `body` with the MAKE page of a new menu, on screen, on a window of `pixels`.
void onMakePage(engine::Size pixels, const std::function<void(MakeLayer&, float px)>& body) {
    withMenuOn(pixels, "en", [&](MenuLayer& menu, float px) {
        auto page = std::dynamic_pointer_cast<MakeLayer>(menu.childByTag(MakeLayer::kTag));
        ASSERT_TRUE(page);
        menu.showPage(MakeLayer::kTag);
        body(*page, px);
    });
}

TEST(MakeLayer, TheListShowsFiveRowsAtATimeOfTheStagesWithSoundIds) {
    onMakePage({640, 1136}, [](MakeLayer& page, float) {
        page.listCallbackSuccess(reply(7));
        ASSERT_EQ(page.listedIds().size(), 7u);
        EXPECT_EQ(page.shownIds(), (std::vector<std::string>{"00000000", "00000001", "00000002", "00000003", "00000004"}));
        EXPECT_EQ(page.rowCounts(0), "10 / 0");
        EXPECT_EQ(page.rowCounts(4), "14 / 4");
        ASSERT_TRUE(page.nextButton()->isVisible());
        page.nextRows();
        EXPECT_EQ(page.shownIds(), (std::vector<std::string>{"00000005", "00000006"}));
        EXPECT_EQ(page.rowCounts(1), "16 / 6");
        EXPECT_FALSE(page.rowButton(2, MakeLayer::RowButton::Share));
        EXPECT_FALSE(page.nextButton()->isVisible());
        page.nextRows();  // nothing further
        EXPECT_EQ(page.shownIds().size(), 2u);
        page.previousRows();
        EXPECT_EQ(page.shownIds().front(), "00000000");
        // A shorter list later (a stage deleted) starts from its top again.
        page.nextRows();
        page.listCallbackSuccess(reply(3));
        EXPECT_EQ(page.shownIds().size(), 3u);
        page.listCallbackSuccess(reply(0));
        EXPECT_TRUE(page.shownIds().empty());
        EXPECT_FALSE(page.status().empty());  // says there are none yet
    });
}

TEST(MakeLayer, EveryButtonIsBigEnoughForAThumbAndItsCaptionLegible) {
    for (const engine::Size pixels : {engine::Size{390, 844}, engine::Size{1280, 720}}) {
        onMakePage(pixels, [&](MakeLayer& page, float px) {
            page.listCallbackSuccess(reply(7));
            const std::string where = std::to_string(int(pixels.width)) + "x" + std::to_string(int(pixels.height));
            std::vector<engine::MenuItem*> buttons{page.newStageButton()};
            for (size_t row = 0; row < MakeLayer::kRows; ++row)
                for (auto which : {MakeLayer::RowButton::Share, MakeLayer::RowButton::Edit, MakeLayer::RowButton::Delete})
                    buttons.push_back(page.rowButton(row, which));
            for (engine::MenuItem* button : buttons) {
                ASSERT_TRUE(button) << where;
                expectThumbSized(*button, px, where);
            }
        });
    }
}

}  // namespace
