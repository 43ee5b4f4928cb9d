#pragma once
// The game screen: one stage played attempt after attempt. Each attempt is an
// `Attempt` (play/Attempt.h), the rules and physics in field units; the
// screen feeds it the choice, the drop, pause and the try bar, steps it once
// a frame and draws it. The layer is the window's size, scaled by
// s = min(W / 640, H / 1136) about the window centre (FieldLayout.h), so its
// field is 640 × 1136 units with the bottom edge at B = (H − 1136) / 2 and
// the top edge at T = (H + 1136) / 2 in the layer's own coordinates: a ball
// at field (x, y) is drawn at (x, B + y). A resized window moves the drawing,
// never the attempt. On a window narrower than 9:16 the strips above and
// below the field are covered in black.
//
// The code is split by concern: GameLayer.cpp (scene and set-up), GameRules.cpp
// (the attempt stepped and drawn, its events, countdown, end of an attempt), GameInput.cpp
// (ball-size choice, aim and drop), GameHud.cpp (screen elements, pause, the
// try bar, leaving), GameResult.cpp (result, screenshot, sharing),
// GameEntry.cpp (built-in, additional and players' stages) and GameTrial.cpp
// (a stage on trial, for the stage editor's play-test).

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/event/Events.h"
#include "engine/scene/Label.h"
#include "engine/scene/KeyFocus.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "navigation/Navigation.h"
#include "play/Attempt.h"
#include "screens/game/BallSprite.h"

class ButtonFocus;
class ResultLayer;
class LocalizedLabel;

/// A stage played on trial (the stage editor's play-test): the choice costs
/// nothing, nothing is written to the save data, there is no next stage and
/// no sharing, and leaving the screen calls `onLeave` instead of opening the
/// menu. With `drop` the game chooses the size and drops by itself.
struct GameTrial {
    std::optional<TrialDrop> drop;
    std::function<void()> onLeave;
    /// A level text played in place of the stage's packed level file.
    std::optional<std::string> levelText;
    /// Hears how each attempt ended, with the drop made when there was one
    /// (the editor keeps a clearing drop as the stage's proof).
    std::function<void(bool cleared, std::optional<TrialDrop> drop)> onAttemptEnd;
    /// With `drop`: where the attempt pauses and resumes (a replay of an
    /// attempt that was paused), by the attempt's frames.
    std::vector<AttemptPause> pauses;
    /// The stage label's text ("" shows "TRIAL"): a replay names its stage.
    std::string title;
};

/// A player's stage from the stage service: played as an additional stage
/// (the price, the result, sharing) with no next stage. It has no stage
/// number, so its clears are not recorded here: `onAttemptEnd` hears how each
/// attempt ended, with the drop made when there was one.
struct PlayerStagePlay {
    std::string id;
    std::function<void(bool cleared, std::optional<TrialDrop> drop)> onAttemptEnd;
    /// Told when an attempt starts (its size is chosen and paid for), also
    /// one that is left before its end.
    std::function<void()> onAttemptStart = nullptr;
    /// Asked after onAttemptEnd: a line the result shows about how the attempt counted.
    std::function<std::string()> resultNote = nullptr;
};

class GameLayer : public engine::ColorLayer {
public:
    /// Scene tag of the game layer.
    static constexpr int kTag = 922;
    /// Game states.
    static constexpr int kStateSetUp = 0, kStateRunning = 1, kStateEnded = 2;
    /// Tags: the sibling-game banner (on this layer) and the field picture (on the share panel).
    static constexpr int kBannerTag = 777, kPictureTag = 609235;
    /// Tag of the pause menu's resume button.
    static constexpr int kResumeTag = 2;
    /// How fast a held arrow key moves the aim, in field units per second.
    static constexpr float kKeyAimSpeed = 420;

    /// A scene holding a new game layer with tag 922 and scale s. Call one
    /// entry operation on `fromScene(scene)`.
    static engine::ScenePtr createScene();
    /// A new game layer, not yet set up for a stage.
    static std::shared_ptr<GameLayer> create();
    /// The game layer of a scene made by createScene, or nullptr.
    static std::shared_ptr<GameLayer> fromScene(const engine::ScenePtr& scene);

    // ---- entry (GameEntry.cpp) --------------------------------------------
    /// Built-in stage n: game music, analytics, then the screen and the choice.
    void initWithLevel(int n);
    /// Additional stage n (stage 50 + n): game music, analytics, the loading
    /// overlay and GET "%splusadditions/%d.json"; the screen is built on reply.
    void initWithAdditional(int n);
    /// Additional stage n from a document already at hand (tools and tests):
    /// as initWithAdditional, with `document` instead of the download.
    void initWithDocument(int n, const std::string& document);
    /// `stage` on trial (GameTrial), played as the stage tool plays it: a
    /// document as additional stage 1, a level text as the built-in stage it
    /// stands for (StageSource: 3 and 4 on a tutorial layer, else 5), a
    /// built-in stage from its packed level file.
    void initWithTrial(const StageSource& stage, GameTrial trial);
    /// True on a trial.
    bool isTrial() const { return trial_.has_value(); }
    /// The player's stage `play.id` with the stage document `document`
    /// (PlayerStagePlay), played as additional stage 1 is.
    void initWithPlayerStage(const std::string& document, PlayerStagePlay play);
    /// The id of the player's stage played, or "" on any other stage.
    std::string playerStageId() const { return playerStage_ ? playerStage_->id : ""; }
    /// The download's reply: stores its "json" document and builds the screen,
    /// or takes the error path when the document is missing, empty or cannot
    /// be played (before any energy is paid).
    void additionalStageCallbackSuccess(Json::Value reply);
    /// Leaves for a new menu scene showing "NO_STAGES" (non-zero "error") or
    /// "NETWORK_ERROR".
    void findStageCallbackError(Json::Value reply);
    /// Shows (true) or asks to remove (false) the loading overlay on this layer.
    /// When the overlay gives up (30 s) before the document has arrived, the
    /// screen takes the error path ("NETWORK_ERROR").
    void setLoading(bool show);

    /// Common set-up: a white window-sized colour layer, the screen (topView)
    /// and the first ball-size choice, and the covers of the window's margins.
    void initCommon();

    // ---- overridable steps (the tutorial replaces some) --------------------
    /// The next stage after a result (GameResult.cpp).
    virtual void next();
    /// Prepares a new attempt: shows the ball-size choice (GameInput.cpp).
    virtual void gameStart(float dt);
    /// Starts the attempt with the stage's balls from the level file or the
    /// stored document (checked when it arrived) and a sprite for each ball
    /// (GameRules.cpp).
    virtual void setEnemy();
    /// One frame of the attempt while running: steps it, draws its balls and
    /// answers its events (GameRules.cpp).
    virtual void updateGame(float dt);
    /// Moves the stop button into place (GameHud.cpp).
    virtual void setStopBtn();
    /// True on the tutorial layer.
    virtual bool isGameTutorial() const { return false; }

    // ---- rules (GameRules.cpp) ---------------------------------------------
    /// The attempt's countdown shows `digit` (3, 2, 1); 3 is traced.
    void startCountdown(int digit);
    /// The countdown ran out: gameOver(false).
    void gameoverFromCountdown();
    /// Ends the attempt: cleans up, decides whether a next stage is offered,
    /// prepares the result (shown 0.5 s later) and records a clear.
    void gameOver(bool cleared);
    /// Removes the attempt's balls, its countdown and stops the rules (an
    /// attempt still running ends without a result).
    void cleanObject();

    // ---- input (GameInput.cpp) ---------------------------------------------
    /// A size button: pays its price and starts the attempt.
    void selectedBallSize(engine::MenuItem& sender);
    /// The choice's back button: to the menu.
    void pushBackBtn(engine::MenuItem& sender);
    /// The share offer: share the picture for 100 points.
    void pushTwBtn(engine::MenuItem& sender);
    /// The sibling-game banner: open that game (or its store page) and end.
    void pushAd(engine::MenuItem& sender);
    /// The banner's close button.
    void closeAd(engine::MenuItem& sender);
    bool onTouchBegan(engine::Touch& touch);
    void onTouchMoved(engine::Touch& touch);
    void onTouchEnded(engine::Touch& touch);
    /// The keys: while the ball is in hand the arrows move the aim line (held,
    /// at kKeyAimSpeed; the first shows it in the middle) and Enter or Space
    /// drops there; Pause pauses, and resumes while paused.
    void onKeyPressed(engine::KeyCode key);
    void onKeyReleased(engine::KeyCode key);
    /// The buttons the keyboard focus moves between now: the pause menu and
    /// the try bar while paused, the result's buttons, the ball-size choice;
    /// none during an attempt.
    std::vector<engine::FocusTarget> focusTargets();
    /// The field x of a window point: tx / s − (W / s − W) / 2.
    static float fieldX(engine::Vec2 windowPoint);
    /// The window x of a field x (the inverse of fieldX).
    static float windowX(float fieldX);
    /// True when a touch would be taken now: running, no alert, and the first
    /// Enemy has entered (or this is the tutorial).
    bool acceptsTouches() const;

    // ---- HUD (GameHud.cpp) -------------------------------------------------
    /// Builds the screen elements, the walls and listeners, the gauge, and
    /// shows the first ball-size choice.
    void topView();
    /// The walls, the contact listener and the touch listener.
    void setContent();
    /// Pause: dims the field, freezes every ball, gravity and a running countdown.
    void pushStopBtn(engine::MenuItem& sender);
    /// Try bar (tag 0), home (tag 1) or resume (tag 2); each leaves a pause as
    /// resume does.
    void pushRetire(engine::MenuItem& sender);
    /// True while the pause menu is up.
    bool isPaused() const;
    /// Pauses a running attempt while an alert (or the loading overlay) is up:
    /// input is blocked under it, so balls that played on would lose the
    /// attempt before the player could answer. The pause menu waits below.
    void pauseUnderAlert();
    /// Stops the layer's callbacks and goes to the menu.
    void toHome();
    /// Menu music and a new menu scene.
    void moveToMenu();

    // ---- result (GameResult.cpp) -------------------------------------------
    /// Reveals the result prepared by gameOver.
    void showResult(float dt);
    /// A new attempt at the same stage.
    void retry();
    /// Captures the field into the render texture, once per attempt.
    void getScreenshot(float dt);
    /// Shows the square picture of the field on the share panel.
    void addSS();
    /// The share panel's button: share the picture, the bonus 4 s later.
    void pushSSShareBtn(engine::MenuItem& sender);
    /// Grants the bonus of the last share; a ball-size choice on screen is
    /// built again for the new points.
    void giveInsentiveForAndroid(float dt);
    /// Leaving the running scene grants a share bonus still waiting.
    void onExit() override;
    /// A resized window: the layer takes the field's new scale about the new
    /// window centre and everything on it keeps its place on the field; an
    /// attempt goes on where it was, untouched (it knows no window). The
    /// margins' covers and a pause's dim layer are made to fit.
    void designSizeChanged(engine::Size from, engine::Size to) override;
    /// The pending share bonus after a choice: the price on a cleared stage, else 25.
    void setInsentiveCount(int price);

    // ---- what tests and tools look at --------------------------------------
    int stageNumber() const { return stageNumber_; }
    int state() const { return state_; }
    bool isCleared() const { return isCleared_; }
    bool isStarted() const { return attempt_ && attempt_->started(); }
    bool ballInHand() const { return attempt_ && attempt_->ballInHand(); }
    bool isCountdown() const { return attempt_ && attempt_->countdownRunning(); }
    float elapsed() const { return attempt_ ? attempt_->elapsed() : 0; }
    /// The attempt of this screen (the last one once it has ended), or nullptr
    /// before the first choice.
    Attempt* attempt() const { return attempt_.get(); }
    const std::vector<BallSpritePtr>& balls() const { return balls_; }
    const std::string& stageDocument() const { return stageDocument_; }
    /// How the last attempt ended, and how many attempts have ended with a result.
    AttemptEnd lastEnd() const { return lastEnd_; }
    int attemptsFinished() const { return attemptsFinished_; }
    float cropHeight() const { return cropHeight_; }
    bool hasDropped() const { return hasDropped_; }
    bool isShotTaken() const { return isShotTaken_; }
    engine::Layer* fieldLayer() const { return fieldLayer_.get(); }
    engine::Layer* selectLayer() const { return selectLayer_.get(); }
    engine::Layer* countdownLayer() const { return countdownLayer_.get(); }
    engine::Layer* sharePanel() const { return sharePanel_.get(); }
    ResultLayer* resultLayer() const { return resultLayer_.get(); }
    engine::MenuItem* tryButton() const { return tryButton_.get(); }
    engine::MenuItem* stopButton() const { return stopButton_.get(); }
    engine::Menu* pauseMenu() const { return pauseMenu_.get(); }
    engine::Sprite* aimLine() const { return aimLine_.get(); }
    engine::Sprite* logo() const { return logo_.get(); }
    engine::Label* stageLabel() const { return stageLabel_.get(); }
    engine::Label* shareLabel() const { return shareLabel_.get(); }
    LocalizedLabel* messageLabel() const { return messageLabel_.get(); }
    BallSprite* heldBall() const { return heldBall_.get(); }
    const engine::RenderTexturePtr& renderTexture() const { return renderTexture_; }
    /// The size button with `tag` (0, 1, 2) of the choice on screen, or nullptr.
    engine::MenuItem* sizeButton(int tag) const { return tag >= 0 && tag < 3 ? sizeButtons_[tag].get() : nullptr; }
    /// The choice's back and share buttons, or nullptr when not on screen.
    engine::MenuItem* backButton() const { return backButton_.get(); }
    engine::MenuItem* shareOfferButton() const { return shareOfferButton_.get(); }
    /// The screen's keyboard focus.
    ButtonFocus* buttonFocus() const { return buttonFocus_.get(); }

protected:
    /// Wraps `layer` in a scene as createScene does.
    static engine::ScenePtr makeScene(const std::shared_ptr<GameLayer>& layer);
    /// Ends the attempt as lost for `why`.
    void lose(AttemptEnd why);
    /// Adds a sprite for ball `i` of the attempt to the field and the ball list.
    void addBallSprite(size_t i);
    /// Places every ball's sprite where its attempt's ball is.
    void placeBalls();
    /// The layer's place of field point `p`: (x, B + y).
    static engine::Vec2 layerPoint(engine::Vec2 p);
    /// Shows the try bar in its disabled look (or its enabled look).
    void setTryBarEnabled(bool enabled);
    /// Leaves a pause, if paused: balls and countdown move on, gravity is back,
    /// the dim layer and the pause menu go.
    void endPause();
    /// True while the ball-size choice is on screen.
    bool isChoiceShown() const;
    /// Takes the ball-size choice off the screen, with its sibling-game banner.
    void removeChoice();

    // Stage and attempt.
    int stageNumber_ = 0;
    std::string stageDocument_;
    int state_ = kStateSetUp;
    bool isCleared_ = false;
    std::unique_ptr<Attempt> attempt_;
    /// The size step chosen for the attempt setEnemy starts.
    int chosenSize_ = 0;
    /// A sprite per ball of the attempt, in its order.
    std::vector<BallSpritePtr> balls_;
    BallSpritePtr heldBall_;
    AttemptEnd lastEnd_ = AttemptEnd::None;
    int attemptsFinished_ = 0;

    // Screen.
    std::shared_ptr<engine::ColorLayer> fieldLayer_;
    std::shared_ptr<engine::Layer> countdownLayer_, selectLayer_, sharePanel_;
    std::shared_ptr<ResultLayer> resultLayer_;
    engine::SpritePtr aimLine_, logo_;
    engine::LabelPtr stageLabel_, shareLabel_;
    std::shared_ptr<LocalizedLabel> messageLabel_;
    engine::MenuItemPtr tryButton_, stopButton_, backButton_, shareOfferButton_;
    engine::MenuItemPtr sizeButtons_[3];
    engine::MenuPtr pauseMenu_;

    // The picture of the field for the share panel.
    engine::RenderTexturePtr renderTexture_;
    float cropHeight_ = 0;
    bool hasDropped_ = false;
    bool isShotTaken_ = false;

private:
    /// The field layer's z-order of the margin covers: above the balls, their
    /// trails and the walls.
    static constexpr int kMarginZ = 9000;
    /// The tag of the margin covers on the field layer.
    static constexpr int kMarginTag = 546911;
    /// The tag of the field's black ground on the field layer.
    static constexpr int kGroundTag = 546912;
    /// Places the pause's dim layer over the window, if it is up.
    void placePauseDim();
    /// Covers the window's strips above and below the field (none on a window
    /// of 9:16 or wider).
    void coverMargins();
    /// Lays a black ground under the whole field where the window is wider
    /// than 9:16 (the field layer covers the window, a band of the field
    /// there), so the field and its picture are opaque from edge to edge.
    void layFieldGround();
    void enterAdditional(int n);
    void startWithDocument(const std::string& document);
    /// Reads `document`; false (problems logged) when it cannot be played.
    bool isPlayableDocument(const std::string& document) const;
    /// Keeps the attempt that just ended in the play history (GameHistory.cpp).
    void recordInHistory();
    /// Starts the 4 s wait for the bonus of a share made now.
    void awaitShareBonus();
    /// Grants the bonus of a share made less than 4 s ago; false when none waits.
    bool grantShareBonus();
    void buildSharePanel();
    void buildChoice(int points);
    void offerShareOrBanner(int points, const engine::MenuPtr& menu);
    /// Drops the ball in hand at field x `x`.
    void dropAt(float x);
    /// The trial's own drop, one frame of it (GameTrial.cpp): at the start of
    /// each frame after the screen has entered, as the stage tool's attempts
    /// press and lift between frames; and its pauses, until the last is over.
    void stepTrialDrop(uint64_t frame, bool pressed);
    /// Runs stepTrialDrop at the start of the next frame.
    void postTrialDrop(uint64_t frame, bool pressed);
    /// True while the keys may aim and drop: as for a touch, with the ball in
    /// hand and no pause.
    bool canAimWithKeys() const;
    /// The aim line's x, after showing it in the middle if it is not shown.
    float keyAimX();
    /// Moves the aim line while an arrow is held.
    void moveKeyAim(float dt);

    std::shared_ptr<ButtonFocus> buttonFocus_;
    bool leftHeld_ = false, rightHeld_ = false;  // arrow keys held down
    bool isDownloading_ = false;  // the stage document is on its way
    std::optional<int> pendingShareBonus_;  // of a share made less than 4 s ago, taken when it was made
    std::optional<GameTrial> trial_;        // set on a trial
    std::optional<PlayerStagePlay> playerStage_;  // set on a player's stage
    uint64_t choiceFrame_ = 0;  // the frame of the size choice
    TrialDrop lastDrop_;        // this attempt's size, and its drop once made
};
