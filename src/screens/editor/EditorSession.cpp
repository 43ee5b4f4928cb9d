/*
 * Holds the balls of one stage file while they are edited, and turns them back into file text or a
 * playable stage. Opening by path or from text meets in fromFile, which turns away a file whose
 * reading would lose something. An edit clears the last refusal and builds a changed copy of the
 * list; change compares its problems with the present ones, and commit records the old state
 * before the copy takes over. Removing and clearing go straight to commit, while undo and redo
 * pass snapshots between two stacks. Saving needs a list with no problems left, and the text
 * written depends on the file's kind.
 */
#include "screens/editor/EditorSession.h"

#include <algorithm>
#include <filesystem>

#include "screens/editor/EditorLook.h"
#include "services/NativeCodeLauncher.h"
#include "stagedoc/LevelFile.h"
#include "stagedoc/StageDocument.h"
#include "stagedoc/StageFile.h"
#include "stagedoc/StageSource.h"

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
    // The size test comes first because the subtraction would wrap round for a string shorter than
    // the tail. The match is case-sensitive, so "a.JSON" does not end with ".json".
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

/// Why a file of this name is not edited.
std::string notAStageFile(const std::string& path) {
    return editorlook::text("EDITOR_NOT_STAGE_FILE", {path});
}

/// Problem `problem` of `balls` in the player's language.
std::string explainProblem(const std::vector<BallDescription>& balls, const BallProblem& problem,
                           const StageRanges& ranges) {
    // A problem may point past the end of the list; its own message is then used, as there is no
    // ball to look at.
    if (problem.ball >= balls.size()) return problem.message;
    const BallDescription& ball = balls[problem.ball];
    // The cause is worked out again from the balls, not read from the problem. A range fault comes
    // first, so a ball that is both out of range and in a shared cell is explained by its range.
    if (const std::optional<RangeFault> f = firstRangeFault(ball, ranges))
        return editorlook::text("EDITOR_PROBLEM_RANGE", {f->member, std::to_string(f->value),
                                                         std::to_string(f->range.low), std::to_string(f->range.high)});
    // Only earlier balls are compared, so of two in one cell the later one gets this text.
    for (size_t i = 0; i < problem.ball; ++i)
        if (balls[i].px == ball.px && balls[i].py == ball.py)
            return editorlook::text("EDITOR_PROBLEM_SHARED", {std::to_string(ball.px), std::to_string(ball.py)});
    // Indexes start at 0, so the ball at index kMaxStageBalls is the first one over the limit.
    if (problem.ball >= size_t(kMaxStageBalls))
        return editorlook::text("EDITOR_PROBLEM_TOO_MANY", {std::to_string(kMaxStageBalls)});
    return problem.message;
}

}  // namespace

std::optional<EditorSession::Kind> EditorSession::kindOfName(const std::string& path) {
    if (endsWith(path, ".json")) return Kind::Document;
    if (endsWith(path, ".csv")) return Kind::Level;
    return std::nullopt;
}

std::shared_ptr<EditorSession> EditorSession::open(const std::string& path, std::string& error) {
    const std::optional<Kind> named = kindOfName(path);
    if (!named) {
        error = notAStageFile(path);
        return nullptr;
    }
    const Kind kind = *named;
    std::error_code ec;
    // symlink_status does not follow links, so a link to a missing file counts as existing and
    // goes on to be read, instead of starting a new stage.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        return std::make_shared<EditorSession>(path, kind, std::vector<BallDescription>{});
    }
    StageFile file;
    if (!loadStageFile(path, file, error)) {
        error = path + ": " + error;
        return nullptr;
    }
    // Errors from fromFile already begin with the path, so no prefix is added here as it is for a
    // failed load.
    return fromFile(file, error);
}

std::shared_ptr<EditorSession> EditorSession::fromText(const std::string& name, std::string text, std::string& error) {
    StageFile file;
    if (!readStageFileText(name, std::move(text), file, error)) {
        error = name + ": " + error;
        return nullptr;
    }
    return fromFile(file, error);
}

std::shared_ptr<EditorSession> EditorSession::fromFile(const StageFile& file, std::string& error) {
    const std::string& path = file.path;
    const Kind kind = file.kind == StageFile::Kind::Document ? Kind::Document : Kind::Level;
    // An empty file (made with touch, say) holds no ball to lose: a new stage.
    if (file.text.find_first_not_of(" \t\r\n") == std::string::npos)
        return std::make_shared<EditorSession>(path, kind, std::vector<BallDescription>{});
    // A shared cell or a level file's value outside its ranges is shown on its
    // ball and mended in the editor; every other problem of reading leaves a
    // ball out or something the file says, and saving would lose it.
    const StageReading raw = kind == Kind::Document ? readStageDocument(file.text) : readLevelText(file.text);
    std::vector<StageProblem> losing = raw.problems;
    losing.insert(losing.end(), raw.losses.begin(), raw.losses.end());
    // Problems and losses arrive as two lists. Sorting by line puts them in file order, and the
    // stable sort keeps a problem ahead of a loss on the same line.
    std::stable_sort(losing.begin(), losing.end(),
                     [](const StageProblem& a, const StageProblem& b) { return a.line < b.line; });
    if (!losing.empty()) {
        error.clear();
        for (const StageProblem& p : losing)
            error += (error.empty() ? "" : "\n") + path + ":" + std::to_string(p.line) + ": " + p.message;
        return nullptr;
    }
    // The opened text is set only here, so a new or blank file keeps it empty, and text() then
    // writes a level with the standard header.
    auto session = std::make_shared<EditorSession>(path, kind, file.reading.balls);
    session->openedText_ = file.text;
    return session;
}

// Members are initialised in the order the class declares them: balls_ takes the argument first,
// then the opened and saved lists copy balls_. Declaring either of those before balls_ would copy
// a list not yet built.
EditorSession::EditorSession(std::string path, Kind kind, std::vector<BallDescription> balls)
    : path_(std::move(path)), kind_(kind), balls_(std::move(balls)), openedBalls_(balls_), savedBalls_(balls_) {}

std::optional<size_t> EditorSession::ballAt(int px, int py) const {
    for (size_t i = 0; i < balls_.size(); ++i)
        if (balls_[i].px == px && balls_[i].py == py) return i;
    return std::nullopt;
}

// The pointer leads into balls_, so it must not be used after a commit or travel replaces that
// list.
const BallDescription* EditorSession::selectedBall() const {
    return selected_ && *selected_ < balls_.size() ? &balls_[*selected_] : nullptr;
}

void EditorSession::select(std::optional<size_t> ball) {
    // An index past the end clears the selection; it does not keep the earlier one.
    selected_ = ball && *ball < balls_.size() ? ball : std::nullopt;
}

bool EditorSession::change(std::vector<BallDescription> balls, std::optional<size_t> selected,
                           std::optional<size_t> ball) {
    const std::vector<BallProblem> before = problems();
    // Problems already there are let through, so a file with two bad balls can be mended one ball
    // at a time. The first new problem refuses the whole change, leaving balls, selection and
    // history untouched.
    for (const BallProblem& p : stageBallProblems(balls, ranges())) {
        if (std::find(before.begin(), before.end(), p) != before.end()) continue;
        refusal_ = Refusal{ball, explainProblem(balls, p, ranges())};
        return false;
    }
    commit(std::move(balls), selected);
    return true;
}

void EditorSession::commit(std::vector<BallDescription> balls, std::optional<size_t> selected) {
    // The old state must be saved before balls_ is overwritten. A new change also drops the redo
    // list, whose snapshots followed from a state now left behind.
    undo_.push_back({balls_, selected_});
    redo_.clear();
    balls_ = std::move(balls);
    selected_ = selected;
}

bool EditorSession::place(int px, int py) {
    refusal_.reset();
    std::vector<BallDescription> balls = balls_;
    balls.push_back({px, py, 0, 0, lastSize_});
    // balls_ is still the old list here, so its size is the new ball's index: with 3 balls, the
    // new one is number 3. The refusal names no ball, since a refused one never joins the list.
    return change(std::move(balls), balls_.size(), std::nullopt);
}

bool EditorSession::changeSelected(const std::function<void(BallDescription&)>& edit) {
    const BallDescription* ball = selectedBall();
    if (!ball) return false;
    BallDescription changed = *ball;
    edit(changed);
    if (changed == *ball) return false;  // nothing to change, nothing to undo
    std::vector<BallDescription> balls = balls_;
    balls[*selected_] = changed;
    return change(std::move(balls), selected_, selected_);
}

bool EditorSession::move(int px, int py) {
    refusal_.reset();
    return changeSelected([px, py](BallDescription& b) {
        b.px = px;
        b.py = py;
    });
}

bool EditorSession::setVelocity(int mx, int my) {
    refusal_.reset();
    return changeSelected([mx, my](BallDescription& b) {
        b.mx = mx;
        b.my = my;
    });
}

bool EditorSession::setSize(int size) {
    refusal_.reset();
    if (kSizeRange.clamp(size) != size) return false;  // the strip and the keys offer no other
    // The size is kept before the selection is looked at, so with no ball selected this returns
    // false yet still sets the size of the next ball. Undo does not bring the earlier size back,
    // as snapshots do not hold it.
    lastSize_ = size;
    return changeSelected([size](BallDescription& b) { b.size = size; });
}

bool EditorSession::remove() {
    refusal_.reset();
    if (!selectedBall()) return false;
    // Taking a ball away adds no problem: it is not checked (the problems of
    // the balls after it would only seem new, by their new places in the list).
    std::vector<BallDescription> balls = balls_;
    balls.erase(balls.begin() + static_cast<std::ptrdiff_t>(*selected_));
    commit(std::move(balls), std::nullopt);
    return true;
}

bool EditorSession::duplicate() {
    refusal_.reset();
    const BallDescription* ball = selectedBall();
    if (!ball) return false;
    static constexpr std::pair<int, int> kBeside[] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1},
                                                       {1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const auto& [dx, dy] : kBeside) {
        BallDescription copy = *ball;
        copy.px += dx;
        copy.py += dy;
        if (kPxRange.clamp(copy.px) != copy.px || kPyRange.clamp(copy.py) != copy.py) continue;
        if (ballAt(copy.px, copy.py)) continue;
        std::vector<BallDescription> balls = balls_;
        balls.push_back(copy);
        // The first free cell settles the matter: if the copy is refused there, no other cell is
        // tried, and the refusal is shown on the original ball.
        return change(std::move(balls), balls_.size(), selected_);
    }
    refusal_ = Refusal{selected_, editorlook::text("EDITOR_NO_FREE_CELL")};
    return false;
}

bool EditorSession::mirror() {
    refusal_.reset();
    return changeSelected([](BallDescription& b) {
        // Low plus high is 10, so column 3 becomes 7, and a sideways speed of 2 becomes -2. A ball
        // in column 5 with no sideways speed comes out the same, which changeSelected reports as
        // false with no history step.
        b.px = kPxRange.low + kPxRange.high - b.px;
        b.mx = -b.mx;
    });
}

bool EditorSession::clearAll() {
    refusal_.reset();
    if (balls_.empty()) return false;
    commit({}, std::nullopt);
    return true;
}

bool EditorSession::travel(std::vector<Snapshot>& from, std::vector<Snapshot>& to) {
    refusal_.reset();
    if (from.empty()) return false;
    // The present state goes onto the other list before it is overwritten, which lets the opposite
    // call restore it.
    to.push_back({balls_, selected_});
    balls_ = std::move(from.back().balls);
    selected_ = from.back().selected;
    from.pop_back();
    return true;
}

bool EditorSession::undo() { return travel(undo_, redo_); }

bool EditorSession::redo() { return travel(redo_, undo_); }

const StageRanges& EditorSession::ranges() const {
    return kind_ == Kind::Document ? kDocumentRanges : kLevelRanges;
}

std::string EditorSession::describe(const BallProblem& problem) const {
    if (problem.ball >= balls_.size()) return problem.message;
    const BallDescription& ball = balls_[problem.ball];
    return editorlook::text("EDITOR_BALL_AT", {std::to_string(ball.px), std::to_string(ball.py)}) + ": " +
           explain(problem);
}

std::string EditorSession::explain(const BallProblem& problem) const { return explainProblem(balls_, problem, ranges()); }

std::string EditorSession::text() const {
    if (kind_ == Kind::Document) return canonicalStageText(balls_);
    // Unchanged, the file's own bytes; changed, its header and line breaks kept
    // and the balls in their order, which is the order the game makes them in.
    if (balls_ == openedBalls_ && !openedText_.empty()) return openedText_;
    const bool crlf = openedText_.find("\r\n") != std::string::npos;
    return formatLevelText(balls_, openedText_.empty() ? kLevelHeader : levelHeaderOf(openedText_),
                           crlf ? "\r\n" : "\n");
}

StageSource EditorSession::stage() const {
    StageSource source;
    source.kind = kind_ == Kind::Document ? StageSource::Kind::Document : StageSource::Kind::LevelText;
    source.stage = kind_ == Kind::Document ? 0 : levelTextStage(path_);
    source.text = kind_ == Kind::Document ? canonicalStageDocument(balls_) : text();
    return source;
}

bool EditorSession::save(std::string& error) {
    if (const std::vector<BallProblem> left = problems(); !left.empty()) {
        error = describe(left.front());
        return false;
    }
    // The balls count as saved only after the write succeeds; a failed one leaves the stage marked
    // as modified.
    if (!NativeCodeLauncher::host().writePlayerFile(path_, text(), error)) return false;
    savedBalls_ = balls_;
    return true;
}

bool EditorSession::saveAs(const std::string& path, std::string& error) {
    const std::optional<Kind> kind = kindOfName(path);
    if (!kind) {
        error = notAStageFile(path);
        return false;
    }
    // The session takes the new name and form to check and write them, and
    // goes back to what it was unless the file is written.
    const std::string oldPath = path_, oldText = openedText_;
    const Kind oldKind = kind_;
    const std::vector<BallDescription> oldOpened = openedBalls_;
    path_ = path;
    kind_ = *kind;
    // Within the same kind the opened text stays, so a level saved under another ".csv" name keeps
    // its header and line breaks.
    if (kind_ != oldKind) openedText_.clear();  // a level file written anew has the standard header
    // problems() and text() both follow kind_, so they must run after the new kind is set and the
    // old text cleared.
    const std::vector<BallProblem> left = problems();
    const std::string written = text();
    if (left.empty() && NativeCodeLauncher::host().writePlayerFile(path_, written, error)) {
        openedText_ = written;
        openedBalls_ = savedBalls_ = balls_;
        return true;
    }
    if (!left.empty()) {
        const char* form = kind_ == Kind::Level ? "EDITOR_LEVEL_CANNOT_HOLD" : "EDITOR_DOCUMENT_CANNOT_HOLD";
        // describe() checks against the ranges of the current kind, so the message has to be built
        // before the old kind is put back below.
        error = kind_ != oldKind ? editorlook::text(form, {describe(left.front())}) : describe(left.front());
    }
    path_ = oldPath;
    kind_ = oldKind;
    openedText_ = oldText;
    openedBalls_ = oldOpened;
    return false;
}
