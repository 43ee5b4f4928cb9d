// The stage grid's contents: how many rows are open, the two grids (the
// built-in stages with their gating, or built-in and additional stages), and
// the tiles, built only for the rows in and next to the view as it scrolls, so
// a grid of a million stages costs what a screenful does.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/platform/Application.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "layout/FieldLayout.h"
#include "overlays/LocalizedLabel.h"
#include "screens/stages/StageLayer.h"
#include "play/Progress.h"
#include "services/DataManager.h"

namespace {

/// The highest number in the cleared-stage list (0 when it is empty).
int highestCleared(const engine::ValueVector& cleared) {
    int best = 0;
    for (const engine::Value& v : cleared) best = std::max(best, v.asInt());
    return best;
}

}  // namespace

int StageLayer::getMaxY() {
    return progress::openRows(progress::stageNumbers(DataManager::getInstance()->getStageData()));
}

void StageLayer::createContainer() {
    container_ = engine::ColorLayer::create(engine::Color4{0, 0, 255, 0});
    stageTiles_.clear();
    builtRows_.clear();
}

engine::SpritePtr StageLayer::createTile(int column, int row, float contentHeight) {
    const engine::Size win = engine::Director::instance().winSize();
    const int number = 5 * row + column + 1;
    auto tile = engine::Sprite::create("stage/stagebg_off.png");
    tile->setPosition(win.width / 2 + (column - 2) * kPitch, contentHeight - kPitch * row - 272);
    tile->setTag(number);
    container_->addChild(tile);

    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    auto label = engine::Label::createWithFont(text, "font/HelveticaNeueThinItalic.ttf", 92);
    label->setScale(0.5f);
    const engine::Size size = tile->contentSize();
    label->setPosition(size.width / 2, size.height / 2);
    tile->addChild(label, 100);

    if (number <= tappableUpTo_ && std::binary_search(clearedNumbers_.begin(), clearedNumbers_.end(), number)) {
        auto mark = engine::Sprite::create("stage/stagebg.png");
        mark->setPosition(size.width / 2, size.height / 2);
        tile->addChild(mark);
    }
    return tile;
}

void StageLayer::addPromotion(float& contentHeight) {
    contentHeight += 30;
    const bool japanese = engine::currentLanguage() == engine::Language::Japanese;
    promotion_ = engine::Sprite::create(japanese ? "plus/stage_ad_jp.png" : "plus/stage_ad_us.png");
    const engine::Size win = engine::Director::instance().winSize();
    const engine::Size size = promotion_->contentSize();
    promotion_->setPosition(win.width / 2, size.height / 2 + 21);
    container_->addChild(promotion_, 99999);

    auto button = engine::MenuItem::create("plus/stage_ad_btn.png", "plus/stage_ad_btn.png",
                                           [this](engine::MenuItem& item) { pushAd(item); });
    // The menu sits at the panel's origin; the button near the panel's bottom edge.
    auto menu = engine::Menu::create({button});
    menu->setPosition(0, 0);
    button->setPosition(size.width / 2, button->contentSize().height / 2 + 30);
    promotion_->addChild(menu);
}

void StageLayer::setNormalContents() {
    createContainer();
    DataManager::getInstance()->setIntData(savekeys::kMaxStage, progress::kBuiltinStages);

    const int rows = std::min(getMaxY(), 10);
    int shownRows = (!siblingInstalled_ && rows >= 7) ? 9 : rows;
    float contentHeight = shownRows * kPitch + 280;
    // While fewer than three rows show, the first row opens one tile at a time.
    const int highest = shownRows < 3 ? highestCleared(DataManager::getInstance()->getStageData()) : 0;
    if (!siblingInstalled_ && shownRows >= 7) {
        addPromotion(contentHeight);
        shownRows = 10;
    }
    shownUpTo_ = 5 * shownRows;
    // A first row that is the only one (also with 1 to 4 cleared and row two
    // earned) shows the tiles up to the one after the highest cleared.
    if (shownRows == 1 || (shownRows == 2 && highest == 4)) shownUpTo_ = std::min(5, highest + 1);
    // Rows 6 to 9 (stages 31 to 50) need the sibling game.
    tappableUpTo_ = siblingInstalled_ ? shownUpTo_ : std::min(shownUpTo_, 30);
    finishGrid(contentHeight, false);
}

void StageLayer::setAdditionalContents() {
    createContainer();
    const int lastStage = progress::kBuiltinStages + additionalCount_;
    DataManager::getInstance()->setIntData(savekeys::kMaxStage, lastStage);

    // A cleared number beyond the last stage (a hand-over or an edited save)
    // opens no rows past the one after the last stage's row: those rows hold
    // no tiles, and billions of them would put the tiles out of reach.
    const int rows = std::min(getMaxY(), (lastStage - 1) / 5 + 2);
    const float contentHeight = rows * kPitch + 330;
    shownUpTo_ = std::min(lastStage, 5 * rows);
    tappableUpTo_ = shownUpTo_;
    addCover(rows, contentHeight);
    finishGrid(contentHeight, true);
}

void StageLayer::addCover(int rows, float contentHeight) {
    const engine::Size win = engine::Director::instance().winSize();
    cover_ = engine::Sprite::create("stage/addition_cover.png");
    cover_->setPosition(win.width / 2, contentHeight - kPitch * (rows - 1.5f) - 562);
    container_->addChild(cover_, 500);

    auto label = LocalizedLabel::create("OPEN_SUNDAY", 32);
    label->setDimensions(1100, 0);
    label->setAlignment(engine::TextAlign::Left, engine::VerticalAlign::Center);
    const engine::Size size = cover_->contentSize();
    label->setPosition(size.width / 2, size.height);
    cover_->addChild(label);
}

void StageLayer::finishGrid(float contentHeight, bool showBottom) {
    contentHeight_ = contentHeight;
    clearedNumbers_.clear();
    for (const engine::Value& v : DataManager::getInstance()->getStageData()) clearedNumbers_.push_back(v.asInt());
    std::sort(clearedNumbers_.begin(), clearedNumbers_.end());

    scrollView_ = engine::ScrollView::create({}, container_);
    placeScrollView();
    scrollView_->setDirection(engine::ScrollDirection::Vertical);
    scrollView_->setBounceable(false);
    const float win = engine::Director::instance().winSize().width;
    const engine::Size viewSize = scrollView_->viewSize();
    const float centred = (viewSize.width - win) / 2;
    const float topFirst = viewSize.height - container_->contentSize().height;
    scrollView_->setContentOffset({centred, showBottom ? 0 : topFirst});
    scrollView_->setDelegate(this);
    scrollHolder_->addChild(scrollView_);

    selectionFrame_ = engine::Sprite::create("stage/flame.png");
    selectionFrame_->setVisible(false);
    container_->addChild(selectionFrame_, 1000);

    buildVisibleRows();
    setCommonContents();
}

void StageLayer::placeScrollView() {
    const engine::Size win = engine::Director::instance().winSize();
    const float bottom = (win.height - field::kHeight) / 2;
    // The view spans the field's width and its height below the header, in
    // the page's own (field) units, so the grid keeps its place on the field
    // whatever the window's shape; the window's strips beside a wide field
    // hold no tiles.
    engine::Size viewSize{win.width, field::kHeight - 154};
    // The view ends below the title, so no tile scrolls under it; the content
    // is shortened by as much, so the grid rests and scrolls as before.
    const float titleBottom = title_->position().y - title_->contentSize().height / 2;
    const float cut = std::max(0.0f, bottom + 50 + viewSize.height - titleBottom);
    viewSize.height -= cut;
    scrollView_->setViewSize(viewSize);
    // The view is centred on the page; its lower edge is 50 above the field's bottom.
    scrollView_->setPosition(win.width / 2 - viewSize.width / 2, bottom + 50);
    scrollView_->setContentSize({win.width, contentHeight_ - 100 - cut});
}

void StageLayer::buildVisibleRows() {
    if (!container_ || !scrollView_) return;
    // The container's heights seen through the view, widened by a row and a
    // half on each side: the rows there are built, all others let go. Row r's
    // centre is at contentHeight − 124 r − 272. In double: a grid of a million
    // stages is 25 million units high.
    const double low = -double(scrollView_->contentOffset().y);
    const double high = low + scrollView_->viewSize().height;
    const double reach = 1.5 * kPitch, firstCentre = double(contentHeight_) - 272;
    const int rowsWithTiles = (shownUpTo_ + 4) / 5;
    const int first = std::max(0, int(std::ceil((firstCentre - high - reach) / kPitch)));
    const int last = std::min(rowsWithTiles - 1, int(std::floor((firstCentre - low + reach) / kPitch)));

    for (auto it = builtRows_.begin(); it != builtRows_.end();) {
        if (it->first >= first && it->first <= last) {
            ++it;
            continue;
        }
        for (const engine::SpritePtr& tile : it->second) container_->removeChild(tile, true);
        it = builtRows_.erase(it);
    }
    for (int row = first; row <= last; ++row) {
        if (builtRows_.count(row)) continue;
        std::vector<engine::SpritePtr>& tiles = builtRows_[row];
        for (int column = 0; column < 5 && 5 * row + column + 1 <= shownUpTo_; ++column)
            tiles.push_back(createTile(column, row, contentHeight_));
    }

    stageTiles_.clear();
    for (const auto& [row, tiles] : builtRows_)
        for (const engine::SpritePtr& tile : tiles)
            if (tile->tag() <= tappableUpTo_) stageTiles_.push_back(tile);
}

engine::Sprite* StageLayer::tileFor(int number) const {
    if (!container_ || number <= 0) return nullptr;
    return dynamic_cast<engine::Sprite*>(container_->childByTag(number).get());
}
