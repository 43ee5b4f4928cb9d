#pragma once
// What the stage editor works on: one stage file (a level file or a stage
// document), its balls as they stand, the selected ball, the size a new ball
// takes, and the history of changes for undo and redo. It outlives the
// editor's scenes, so a play-test comes back to the editor as it was left.
//
// Every change is checked as `pomu-stages check` checks the file's kind
// (stageBallProblems with the document's or the level file's ranges): a
// change that would add a problem is refused and changes nothing, and the
// refusal names the problem and the ball. Problems a file brought with it (two
// balls in one cell) stay on their balls until a change mends them; while any
// is left the stage is neither saved nor played.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "play/PlayDrop.h"
#include "stagedoc/BallDescription.h"
#include "stagedoc/StageFile.h"
#include "stagedoc/StageRanges.h"
#include "stagedoc/StageSource.h"

class EditorSession {
public:
    /// The written form a session saves.
    enum class Kind { Document, Level };

    /// A session on the file `path`: its balls when it exists, none when it
    /// does not or is empty. nullptr with `error` when the name ends in neither ".json" nor
    /// ".csv", or the file cannot be read or has problems that would lose balls
    /// (text that is no document, an entry the reader leaves out, a short
    /// level line): each such problem as "FILE:LINE: message".
    static std::shared_ptr<EditorSession> open(const std::string& path, std::string& error);
    /// A session on `text` as the contents of a file named `name` (a file the
    /// player picked): as open does, the same errors; no balls for empty text.
    static std::shared_ptr<EditorSession> fromText(const std::string& name, std::string text, std::string& error);

    EditorSession(std::string path, Kind kind, std::vector<BallDescription> balls);

    const std::string& path() const { return path_; }
    Kind kind() const { return kind_; }
    const std::vector<BallDescription>& balls() const { return balls_; }
    /// The selected ball's index, if one is selected.
    std::optional<size_t> selected() const { return selected_; }
    /// The size step a new ball takes: the last one set (5 at first).
    int lastSize() const { return lastSize_; }
    /// The ball in cell (px, py), if any.
    std::optional<size_t> ballAt(int px, int py) const;

    // ---- changes: one step of the history each; false when refused --------
    /// A new ball of the last size, rising straight up, in the empty cell
    /// (px, py); it becomes the selected ball.
    bool place(int px, int py);
    /// Moves the selected ball to cell (px, py).
    bool move(int px, int py);
    /// Gives the selected ball the speed steps (mx, my).
    bool setVelocity(int mx, int my);
    /// Makes `size` the last size and, when a ball is selected, its size.
    bool setSize(int size);
    /// Removes the selected ball.
    bool remove();
    /// A copy of the selected ball (its speed and size) in the nearest empty
    /// cell beside it: right, left, above, below, then the diagonals; the copy
    /// becomes the selected ball. False when no cell beside it is free.
    bool duplicate();
    /// Mirrors the selected ball across the field's middle: column px becomes
    /// 10 − px and its sideways speed turns (mx becomes −mx). Refused when the
    /// mirrored cell holds another ball.
    bool mirror();
    /// Removes every ball, as one change (undo gives them all back).
    bool clearAll();
    /// Takes back the last change (and its selection), or does the last one
    /// taken back again; false when there is none.
    bool undo();
    bool redo();
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }

    /// Selects ball `ball` (nullopt: none). Not a change.
    void select(std::optional<size_t> ball);
    /// The editor's tutorial step showing, kept here so that it goes on after a play-test.
    std::optional<int> tutorialStep() const { return tutorialStep_; }
    void setTutorialStep(std::optional<int> step) { tutorialStep_ = step; }

    /// Why the last change asked for was refused, on the ball it concerned
    /// (nullopt for a ball that was not there: a new ball past the limit);
    /// cleared by the next change asked for.
    struct Refusal {
        std::optional<size_t> ball;
        std::string message;
    };
    const std::optional<Refusal>& refusal() const { return refusal_; }

    /// The ranges of the file's kind (kDocumentRanges, kLevelRanges).
    const StageRanges& ranges() const;
    /// Every problem of the balls as they stand (stageBallProblems).
    std::vector<BallProblem> problems() const { return stageBallProblems(balls_, ranges()); }
    /// A problem as the status says it, in the player's language: "ball at
    /// px 5, py 0: " and what is wrong.
    std::string describe(const BallProblem& problem) const;
    /// What is wrong, as the label beside its ball says it.
    std::string explain(const BallProblem& problem) const;
    /// The stage as the game plays it: a stage document in its canonical
    /// form, a level file's text as saved (lvl3.csv and lvl4.csv on the
    /// tutorial, as the game plays them).
    StageSource stage() const;
    /// What Save writes: a stage document as `pomu-stages canon` prints it; a
    /// level file unchanged in its own bytes, changed with its header and line
    /// breaks and the balls in their order.
    std::string text() const;
    /// True when the balls differ from the file as it was read or last saved.
    bool isModified() const { return balls_ != savedBalls_; }
    /// Writes text() to the file through the host (NativeHost::writePlayerFile:
    /// on the desktop atomically, in a page as a download). False with `error`
    /// while the balls have problems or when it cannot be written.
    bool save(std::string& error);
    /// The form a file named `path` is written in: a document for ".json", a
    /// level file for ".csv", nullopt for any other name.
    static std::optional<Kind> kindOfName(const std::string& path);
    /// Writes the stage as the file `path` as save does, in the form its name
    /// asks for, and goes on editing that file (its path, and its kind when it
    /// differs); the history stays. False with `error`, the session as it was,
    /// when the name is neither ".json" nor ".csv", the stage has problems in
    /// that form (a ball a level file cannot hold, say) or it cannot be written.
    bool saveAs(const std::string& path, std::string& error);

    /// A drop that cleared the stage in a play-test, and the stage it cleared
    /// (its stage() text then).
    struct Clearing {
        std::string stage;
        Drop drop;
    };
    /// Keeps `clearing` as the stage's proof.
    void setClearing(Clearing clearing) { clearing_ = std::move(clearing); }
    /// The kept clearing drop while the stage stands as it cleared: any change
    /// since (until it is undone) leaves none.
    std::optional<Drop> clearingDrop() const {
        if (!clearing_ || clearing_->stage != stage().text) return std::nullopt;
        return clearing_->drop;
    }

    /// Where leaving the editor goes (the menu, for a stage made from it);
    /// empty: the program ends.
    void setWayOut(std::function<void()> wayOut) { wayOut_ = std::move(wayOut); }
    const std::function<void()>& wayOut() const { return wayOut_; }

private:
    /// A session on a file read (open, fromText).
    static std::shared_ptr<EditorSession> fromFile(const StageFile& file, std::string& error);

    struct Snapshot {
        std::vector<BallDescription> balls;
        std::optional<size_t> selected;
    };
    /// Makes `balls` (with `selected`) the stage as one change, unless it adds
    /// a problem: then it is refused for `ball`.
    bool change(std::vector<BallDescription> balls, std::optional<size_t> selected, std::optional<size_t> ball);
    /// Changes the selected ball by `edit` as one change; false when none is
    /// selected, `edit` changes nothing, or the change is refused.
    bool changeSelected(const std::function<void(BallDescription&)>& edit);
    /// Makes `balls` the stage as one step of the history.
    void commit(std::vector<BallDescription> balls, std::optional<size_t> selected);
    /// Undo (from the undo list to the redo list) or redo (the other way).
    bool travel(std::vector<Snapshot>& from, std::vector<Snapshot>& to);
    /// The selected ball, or nullptr.
    const BallDescription* selectedBall() const;

    std::string path_;
    Kind kind_;
    std::string openedText_;  ///< the file as it was read ("" for a new stage)
    std::vector<BallDescription> balls_, openedBalls_, savedBalls_;
    std::optional<size_t> selected_;
    int lastSize_ = 5;
    std::optional<int> tutorialStep_;
    std::vector<Snapshot> undo_, redo_;
    std::optional<Refusal> refusal_;
    std::optional<Clearing> clearing_;
    std::function<void()> wayOut_;
};
