#pragma once
// The result overlay of the game screen: the clear animation or "GAME OVER",
// the main button (next after a clear, retry after a loss) and the home
// button. It also owns the screen's back-key listener.

#include <functional>
#include <memory>

#include "engine/event/Events.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"

/// What the result's buttons and the back key do, given by the screen that
/// shows the result.
struct ResultActions {
    std::function<void()> home, retry, next;
};

class ResultLayer : public engine::ColorLayer {
public:
    /// Main button tags; the home button is tag 0.
    static constexpr int kHomeTag = 0, kRetryTag = 1, kNextTag = 2;

    static std::shared_ptr<ResultLayer> create();
    ResultLayer();

    /// Builds the overlay for `stageNumber`: background, content layer, the
    /// game-over label, the key and touch listeners and the buttons, which do
    /// what `actions` say.
    void initWithType(int stageNumber, ResultActions actions);
    /// The main button and the home button in one menu.
    void setBtn();
    /// Prepares the overlay for a result: next (shown only when `nextAllowed`)
    /// after a clear, retry and "GAME OVER" after a loss.
    void finishedGame(bool cleared, bool nextAllowed, int stageNumber);
    /// A line above the result saying how the attempt counted ("" shows none).
    void setNote(const std::string& text);
    /// The clear animation in the content layer.
    void startClearAnimation();
    /// Home (tag 0), retry (tag 1) or next (tag 2), only while shown.
    void pushResultBtn(engine::MenuItem& sender);
    /// The back key leaves the game, at any time.
    void onKeyReleased(engine::KeyCode key);
    /// A tap on a clear without a next stage acts as home.
    void onTouchEnded(engine::Touch& touch);

    int stageNumber() const { return stageNumber_; }
    bool noNext() const { return noNext_; }
    bool isCleared() const { return isCleared_; }
    engine::MenuItem* mainButton() const { return mainButton_.get(); }
    engine::MenuItem* homeButton() const { return homeButton_.get(); }
    engine::Layer* contentLayer() const { return contentLayer_.get(); }
    engine::Label* gameOverLabel() const { return gameOverLabel_.get(); }
    engine::Label* noteLabel() const { return noteLabel_.get(); }

private:
    int stageNumber_ = 0;
    bool noNext_ = false;
    bool isCleared_ = false;
    bool leaving_ = false;
    engine::MenuItemPtr mainButton_, homeButton_;
    std::shared_ptr<engine::Layer> contentLayer_;
    engine::LabelPtr gameOverLabel_;
    engine::LabelPtr noteLabel_;
    ResultActions actions_;
};
