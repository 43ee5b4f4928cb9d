/*
 * Turns the service's calls into SQL over a pooled connection. A single statement runs on a lease
 * that lasts for that statement; where a read decides a write, both go into one lambda for
 * pool_.transaction. The number of rows a write touched often is the answer itself: 1 means found,
 * or new. Stage records come through the private stages(), which joins a SELECT head, a condition
 * and an order. Rows are read by column position, so a column list and the indexes that read it
 * must change together.
 */
#include "store/Store.h"

#include "base/Clock.h"
#include "base/Secrets.h"

namespace stageserver {
namespace {

// Pages leave the documents out: they show only the summaries.
constexpr const char* kSummaryColumns =
    "SELECT s.id, '', '', s.author, p.name, s.created, s.plays, s.clears, s.proof_size, s.proof_x, s.proof_at, "
    "s.proof_frames, s.hidden, s.featured FROM stages s LEFT JOIN players p ON p.id = s.author ";
// Has the same 14 columns in the same order as kSummaryColumns, whose two empty strings hold the
// places of the document and its digest, so stageFromRow reads both. The LEFT JOIN keeps stages
// that have no author.
constexpr const char* kStageColumns =
    "SELECT s.id, s.document, s.document_hash, s.author, p.name, s.created, s.plays, s.clears, s.proof_size, s.proof_x, s.proof_at, "
    "s.proof_frames, s.hidden, s.featured FROM stages s LEFT JOIN players p ON p.id = s.author ";

StageRecord stageFromRow(const SqlRow& row) {
    StageRecord stage;
    stage.id = row.text(0);
    stage.document = row.text(1);
    stage.documentHash = row.text(2);
    if (!row.isNull(3)) stage.authorId = row.text(3);
    if (!row.isNull(4)) stage.authorName = row.text(4);
    stage.created = row.number(5);
    stage.plays = row.number(6);
    stage.clears = row.number(7);
    // Column 8 speaks for the whole proof: insertStages writes the four proof columns together or
    // leaves all of them NULL, so 9 to 11 are read without a check.
    if (!row.isNull(8)) stage.proof = Proof{{int(row.number(8)), std::stod(row.text(9)), std::stod(row.text(10))}, row.number(11)};
    stage.hidden = row.number(12) != 0;
    // The column holds the time at which feature() first marked the stage; being set at all is
    // what counts here.
    stage.featured = !row.isNull(13);
    return stage;
}

std::optional<std::string> optionalText(const SqlRow& row, size_t i) {
    if (row.isNull(i)) return std::nullopt;
    return row.text(i);
}

// Only a missing text becomes NULL; an empty one stays an empty string.
SqlValue nullable(const std::optional<std::string>& text) { return text ? SqlValue(*text) : SqlValue(); }

}  // namespace

void Store::createPlayer(const PlayerRecord& player, const std::string& tokenHash) {
    pool_.acquire()->execute("INSERT INTO players (id, token_hash, name, created) VALUES ($1, $2, $3, $4)",
                             {player.id, tokenHash, nullable(player.name), player.created});
}

std::optional<PlayerRecord> Store::playerByTokenHash(const std::string& tokenHash) {
    SqlRows rows = pool_.acquire()->query("SELECT id, name, created FROM players WHERE token_hash = $1", {tokenHash});
    if (rows.empty()) return std::nullopt;
    return PlayerRecord{rows[0].text(0), optionalText(rows[0], 1), rows[0].number(2)};
}

bool Store::renamePlayer(const std::string& id, const std::optional<std::string>& name) {
    // A missing `name` clears the stored one. The row counts as changed even when the name is the
    // same, so false means just that the id matched nobody.
    return pool_.acquire()->execute("UPDATE players SET name = $2 WHERE id = $1", {id, nullable(name)}) == 1;
}

Store::Inserted Store::insertStage(const NewStage& stage) { return insertStages({stage}).at(0); }

// Each attempt runs the whole batch in a new transaction. The digests are looked up again too, so
// a document that another connection has kept in the meantime is answered with its id.
std::vector<Store::Inserted> Store::insertStages(const std::vector<NewStage>& stages) {
    // A fresh id collides once in a million million; a few tries are plenty.
    for (int attempt = 0;; ++attempt) {
        // Made anew for each attempt, so no id from a failed transaction reaches the caller.
        std::vector<Inserted> results(stages.size());
        try {
            pool_.transaction([&](Connection& c) {
                for (size_t i = 0; i < stages.size(); ++i) {
                    const NewStage& stage = stages[i];
                    Inserted& result = results[i];
                    // Also finds a stage kept earlier in this same transaction.
                    SqlRows same = c.query("SELECT id FROM stages WHERE document_hash = $1", {stage.documentHash});
                    // `inserted` stays false here. For the documents A, B, A the third result
                    // carries the first one's id, with `inserted` true, true, false.
                    if (!same.empty()) {
                        result.id = same[0].text(0);
                        continue;
                    }
                    result.id = randomStageId();
                    // The default proof only makes the fields readable; `proved` decides whether
                    // they are bound or NULL goes in, so the default x of 320 is not kept for a
                    // stage without a proof.
                    const Proof proof = stage.proof.value_or(Proof{});
                    const bool proved = stage.proof.has_value();
                    // The two doubles travel as text with six decimals, 320 as "320.000000", and
                    // stageFromRow parses them back.
                    c.execute("INSERT INTO stages (id, document, document_hash, author, created, proof_size, proof_x, proof_at, "
                              "proof_frames) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
                              {result.id, stage.document, stage.documentHash, nullable(stage.authorId), stage.created,
                               proved ? SqlValue(int64_t(proof.drop.sizeTag)) : SqlValue(),
                               proved ? SqlValue(std::to_string(proof.drop.x)) : SqlValue(),
                               proved ? SqlValue(std::to_string(proof.drop.at)) : SqlValue(),
                               proved ? SqlValue(proof.frames) : SqlValue()});
                    result.inserted = true;
                }
            });
            return results;
        } catch (const DatabaseError& e) {
            // Attempts count from 0, so the fifth conflict in a row is passed on. Errors of
            // another kind leave at once, since a new id would not help.
            if (e.kind != DatabaseError::Kind::Conflict || attempt >= 4) throw;
        }
    }
}

std::optional<std::string> Store::stageIdByDocument(const std::string& documentHash) {
    SqlRows rows = pool_.acquire()->query("SELECT id FROM stages WHERE document_hash = $1", {documentHash});
    if (rows.empty()) return std::nullopt;
    return rows[0].text(0);
}

// `where` and `order` become part of the SQL and must be fixed text; values go into `params`. The
// parameter numbers run across both pieces, and their order in the text does not matter.
std::vector<StageRecord> Store::stages(const std::string& where, const std::string& order, std::vector<SqlValue> params,
                                      bool withDocuments) {
    SqlRows rows = pool_.acquire()->query((withDocuments ? kStageColumns : kSummaryColumns) + where + order, params);
    std::vector<StageRecord> out;
    out.reserve(rows.size());
    for (const SqlRow& row : rows) out.push_back(stageFromRow(row));
    return out;
}

// A hidden stage looks the same as a missing one unless `withHidden` is set.
std::optional<StageRecord> Store::stage(const std::string& id, bool withHidden) {
    std::vector<StageRecord> found =
        stages(withHidden ? "WHERE s.id = $1" : "WHERE s.id = $1 AND s.hidden = 0", "", {id}, true);
    if (found.empty()) return std::nullopt;
    return found[0];
}

// Leaves the document unread, which makes it lighter than stage() for a caller that already has
// it. Hidden and missing stages both give nullopt.
std::optional<StageState> Store::stageState(const std::string& id) {
    static const std::string sql =
        "SELECT s.document_hash, s.author, p.name, s.plays, s.clears, s.featured FROM stages s "
        "LEFT JOIN players p ON p.id = s.author WHERE s.id = $1 AND s.hidden = 0";
    SqlRows rows = pool_.acquire()->query(sql, {id});
    if (rows.empty()) return std::nullopt;
    const SqlRow& row = rows[0];
    return StageState{row.text(0), optionalText(row, 1), optionalText(row, 2), row.number(3), row.number(4), !row.isNull(5)};
}

// Pages go on from the last stage seen instead of counting an offset, so stages added at the front
// do not shift the later pages. The id breaks ties: after a stage with 7 plays and id "m" come
// those with 7 plays and an id below "m", then those with fewer. The row comparison and the ORDER
// BY must use the same two columns.
std::vector<StageRecord> Store::stagePage(StageOrder order, const std::optional<PageCursor>& after, int limit) {
    const std::string key = order == StageOrder::New ? "s.created" : "s.plays";
    // The limit is $1 so that the same text serves with and without a cursor, which then takes $2
    // and $3.
    const std::string sort = " ORDER BY " + key + " DESC, s.id DESC LIMIT $1";
    if (!after) return stages("WHERE s.hidden = 0", sort, {int64_t(limit)}, false);
    return stages("WHERE s.hidden = 0 AND (" + key + ", s.id) < ($2, $3)", sort, {int64_t(limit), after->key, after->id},
                  false);
}

// Pages like stagePage with StageOrder::New, but the author takes $1, which moves the limit to $2
// and the cursor to $3 and $4. There is no condition on `hidden`, so the caller decides who may
// see the result.
std::vector<StageRecord> Store::authorPage(const std::string& author, const std::optional<PageCursor>& after, int limit) {
    const std::string sort = " ORDER BY s.created DESC, s.id DESC LIMIT $2";
    if (!after) return stages("WHERE s.author = $1", sort, {author, int64_t(limit)}, false);
    return stages("WHERE s.author = $1 AND (s.created, s.id) < ($3, $4)", sort,
                  {author, int64_t(limit), after->key, after->id}, false);
}

Store::Deleted Store::deleteStage(const std::string& id, const std::string& playerId) {
    Deleted outcome = Deleted::NotFound;
    pool_.transaction([&](Connection& c) {
        SqlRows rows = c.query("SELECT author FROM stages WHERE id = $1", {id});
        if (rows.empty()) return;
        // A stage without an author belongs to nobody, so every player gets NotAuthor for it.
        if (rows[0].isNull(0) || rows[0].text(0) != playerId) {
            outcome = Deleted::NotAuthor;
            return;
        }
        c.execute("DELETE FROM stages WHERE id = $1", {id});
        outcome = Deleted::Deleted;
    });
    return outcome;
}

// The row in `plays` decides whether a counter moves, so repeats change nothing. From 10 plays and
// 3 clears, a player's first try without a clear gives 11 and 3, a later clear gives 11 and 4, and
// further clears leave both as they are.
std::optional<Store::PlayTally> Store::recordPlay(const std::string& stageId, const std::string& playerId, bool cleared) {
    std::optional<PlayTally> tally;
    pool_.transaction([&](Connection& c) {
        if (c.query("SELECT id FROM stages WHERE id = $1 AND hidden = 0", {stageId}).empty()) return;
        PlayTally t;
        // The row starts as not cleared even when this play cleared the stage, so the UPDATE below
        // finds a first clear in the same way on a first play and on a later one. Counting once
        // needs a unique key over stage and player.
        t.firstPlay = c.execute("INSERT INTO plays (stage, player, cleared, created) VALUES ($1, $2, 0, $3) "
                                "ON CONFLICT DO NOTHING",
                                {stageId, playerId, nowMillis()}) == 1;
        if (t.firstPlay) c.execute("UPDATE stages SET plays = plays + 1 WHERE id = $1", {stageId});
        if (cleared) {
            t.firstClear = c.execute("UPDATE plays SET cleared = 1 WHERE stage = $1 AND player = $2 AND cleared = 0",
                                     {stageId, playerId}) == 1;
            if (t.firstClear) c.execute("UPDATE stages SET clears = clears + 1 WHERE id = $1", {stageId});
        }
        // Read after the updates in the same transaction, so the tally includes this play.
        SqlRows counts = c.query("SELECT plays, clears FROM stages WHERE id = $1", {stageId});
        t.plays = counts.at(0).number(0);
        t.clears = counts.at(0).number(1);
        tally = t;
    });
    return tally;
}

int Store::additionCount() {
    // The highest position, not the number of rows: positions 1, 2 and 4 give 4. A number up to
    // this may therefore have no document, and additionDocument then answers nullopt.
    return int(pool_.acquire()->query("SELECT COALESCE(MAX(position), 0) FROM additions").at(0).number(0));
}

std::optional<std::string> Store::additionDocument(int n) {
    SqlRows rows = pool_.acquire()->query(
        "SELECT s.document FROM additions a JOIN stages s ON s.id = a.stage WHERE a.position = $1 AND s.hidden = 0",
        {int64_t(n)});
    if (rows.empty()) return std::nullopt;
    return rows[0].text(0);
}

// Calling it again for the same stage returns the number it already has.
int Store::appendAddition(const std::string& stageId) {
    int position = 0;
    pool_.transaction([&](Connection& c) {
        SqlRows have = c.query("SELECT position FROM additions WHERE stage = $1", {stageId});
        if (!have.empty()) {
            position = int(have[0].number(0));
            return;
        }
        // Numbers start at 1 and grow from the highest, so a gap is not filled: after 1, 2 and 5
        // comes 6.
        position = int(c.query("SELECT COALESCE(MAX(position), 0) + 1 FROM additions").at(0).number(0));
        c.execute("INSERT INTO additions (position, stage) VALUES ($1, $2)", {int64_t(position), stageId});
    });
    return position;
}

bool Store::feature(const std::string& stageId) {
    bool found = false;
    pool_.transaction([&](Connection& c) {
        // Featuring also makes a hidden stage visible again. COALESCE keeps the first time, so a
        // repeated call does not move the stage in the order from which dailyStage picks.
        found = c.execute("UPDATE stages SET hidden = 0, featured = COALESCE(featured, $2) WHERE id = $1",
                          {stageId, nowMillis()}) == 1;
    });
    // Runs after the transaction above because it opens its own; inside the lambda it would need a
    // second connection while the first is held, and an in-memory SQLite database has just one.
    if (found) appendAddition(stageId);
    return found;
}

bool Store::hide(const std::string& stageId) {
    // The featured time and the addition number stay; the queries that use them filter on
    // `hidden`, and feature() brings the stage back under the same number.
    return pool_.acquire()->execute("UPDATE stages SET hidden = 1 WHERE id = $1", {stageId}) == 1;
}

// A day that dayNumber cannot read gives nullopt, as does a day without a stage to choose.
std::optional<StageRecord> Store::dailyStage(const std::string& day) {
    const std::optional<int64_t> number = dayNumber(day);
    if (!number) return std::nullopt;
    std::optional<std::string> chosen;
    // Once chosen, the day's stage is only read: no write lock for the common case.
    if (SqlRows kept = pool_.acquire()->query("SELECT stage FROM daily WHERE day = $1", {day}); !kept.empty())
        return stage(kept[0].text(0), true);
    pool_.transaction([&](Connection& c) {
        // Looked up again inside the transaction, since another caller may have chosen after the
        // first look.
        SqlRows kept = c.query("SELECT stage FROM daily WHERE day = $1", {day});
        if (!kept.empty()) {
            chosen = kept[0].text(0);
            return;
        }
        // The fixed order makes the pick depend only on the day and on which stages are featured.
        SqlRows featured = c.query("SELECT id FROM stages WHERE featured IS NOT NULL AND hidden = 0 ORDER BY featured, id");
        if (featured.empty()) return;
        // In C++ the remainder of a negative number is negative, so the size is added and the
        // remainder taken again. With 3 stages, day number -1 gives -1, then 2, then 2; day number
        // 20000 gives 2 directly.
        const size_t pick = size_t(((*number % int64_t(featured.size())) + int64_t(featured.size())) % int64_t(featured.size()));
        c.execute("INSERT INTO daily (day, stage) VALUES ($1, $2) ON CONFLICT DO NOTHING", {day, featured[pick].text(0)});
        // Read back instead of using the pick: if another server's row came first, the insert did
        // nothing and that row is the day's stage.
        chosen = c.query("SELECT stage FROM daily WHERE day = $1", {day}).at(0).text(0);
    });
    if (!chosen) return std::nullopt;
    // Hidden stages are allowed here, so hiding a stage does not take it away from a day that
    // already has it.
    return stage(*chosen, true);
}

// The first run of the day stands, cleared or not: a better one later does nothing and returns
// false. This needs a unique key over day and player.
bool Store::recordRun(const std::string& day, const std::string& playerId, bool cleared, int64_t frames, int64_t arrived) {
    return pool_.acquire()->execute("INSERT INTO daily_runs (day, player, cleared, frames, arrived) VALUES ($1, $2, $3, $4, $5) "
                                    "ON CONFLICT DO NOTHING",
                                    {day, playerId, int64_t(cleared ? 1 : 0), frames, arrived}) == 1;
}

// Places follow from the order of the rows, 1, 2, 3 and so on. The player id ends the sort, so
// equal frames and arrivals still have a fixed order and no place is shared.
std::vector<RankEntry> Store::ranking(const std::string& day, int limit) {
    SqlRows rows = pool_.acquire()->query(
        "SELECT r.player, p.name, r.frames, r.arrived FROM daily_runs r JOIN players p ON p.id = r.player "
        "WHERE r.day = $1 AND r.cleared = 1 ORDER BY r.frames, r.arrived, r.player LIMIT $2",
        {day, int64_t(limit)});
    std::vector<RankEntry> out;
    for (const SqlRow& row : rows)
        out.push_back({int64_t(out.size() + 1), row.text(0), optionalText(row, 1), true, row.number(2), row.number(3)});
    return out;
}

std::optional<RankEntry> Store::runOf(const std::string& day, const std::string& playerId) {
    // One lease serves both queries, so the second does not wait for another connection.
    ConnectionPool::Lease c = pool_.acquire();
    SqlRows rows = c->query("SELECT r.cleared, r.frames, r.arrived, p.name FROM daily_runs r JOIN players p ON p.id = r.player "
                            "WHERE r.day = $1 AND r.player = $2",
                            {day, playerId});
    if (rows.empty()) return std::nullopt;
    RankEntry entry{0, playerId, optionalText(rows[0], 3), rows[0].number(0) != 0, rows[0].number(1), rows[0].number(2)};
    if (entry.cleared) {
        // The place is one more than the number of clears ahead, compared by the same three
        // columns as in ranking(); change both together. For 500 frames arrived at 90, runs of 480
        // frames and of 500 frames arrived at 80 are ahead, which gives place 3.
        entry.place = 1 + c->query("SELECT COUNT(*) FROM daily_runs WHERE day = $1 AND cleared = 1 AND "
                                   "(frames, arrived, player) < ($2, $3, $4)",
                                   {day, entry.frames, entry.arrived, playerId})
                              .at(0)
                              .number(0);
    }
    return entry;
}

// The answer is dropped; what matters is that getting a connection and running a statement did not
// throw.
void Store::ping() { pool_.acquire()->query("SELECT 1"); }

}  // namespace stageserver
