#pragma once
// Everything the service keeps, over either database: players by the digest
// of their token, stages with their proofs and counters, the additional
// stages the game numbers, the daily challenge and its runs. Each call is one
// transaction; counters change only inside the database, so any number of
// servers on one database count exactly. Calls throw DatabaseError.

#include <vector>

#include "store/ConnectionPool.h"
#include "store/Records.h"

namespace stageserver {

class Store {
public:
    explicit Store(ConnectionPool& pool) : pool_(pool) {}

    // Players
    /// Keeps a new player under the SHA-256 of its token (never the token).
    void createPlayer(const PlayerRecord& player, const std::string& tokenHash);
    std::optional<PlayerRecord> playerByTokenHash(const std::string& tokenHash);
    /// False when there is no such player.
    bool renamePlayer(const std::string& id, const std::optional<std::string>& name);

    // Stages
    struct NewStage {
        std::string document, documentHash;
        std::optional<std::string> authorId;
        std::optional<Proof> proof;
        int64_t created = 0;
    };
    /// Keeps `stage` under a fresh random id, or answers the id the same
    /// document already has. `inserted` tells which.
    struct Inserted {
        std::string id;
        bool inserted = false;
    };
    Inserted insertStage(const NewStage& stage);
    /// insertStage for each of `stages` in one transaction (one flush to the
    /// disk for all), in order: a document twice gets the first one's id.
    std::vector<Inserted> insertStages(const std::vector<NewStage>& stages);
    /// The id of the stage whose canonical document has `documentHash`, hidden or not.
    std::optional<std::string> stageIdByDocument(const std::string& documentHash);
    /// The stage with `id`; a hidden one only when `withHidden`.
    std::optional<StageRecord> stage(const std::string& id, bool withHidden = false);
    /// What may have changed of the visible stage with `id` since it was kept.
    std::optional<StageState> stageState(const std::string& id);
    /// A page of visible stages in `order`, after `after`, at most `limit` (without their documents).
    std::vector<StageRecord> stagePage(StageOrder order, const std::optional<PageCursor>& after, int limit);
    /// A page of `author`'s stages (hidden ones too), newest first.
    std::vector<StageRecord> authorPage(const std::string& author, const std::optional<PageCursor>& after, int limit);
    enum class Deleted { Deleted, NotFound, NotAuthor };
    Deleted deleteStage(const std::string& id, const std::string& playerId);

    /// The counters after a play: whether this was the player's first play of
    /// the stage and first clear of it.
    struct PlayTally {
        bool firstPlay = false, firstClear = false;
        int64_t plays = 0, clears = 0;
    };
    /// Counts a play of `stageId` by `playerId` once, and a clear once when
    /// `cleared`. Nullopt when the stage is not there (or hidden).
    std::optional<PlayTally> recordPlay(const std::string& stageId, const std::string& playerId, bool cleared);

    // The game's additional stages and the operator's choices
    /// The highest additional stage number (0 when none).
    int additionCount();
    /// The document of additional stage `n`; nullopt when there is none or
    /// its stage was hidden or deleted (its number is never given to another).
    std::optional<std::string> additionDocument(int n);
    /// The additional stage number of `stageId`, given the next free one when it has none.
    int appendAddition(const std::string& stageId);
    /// Featured stages are the daily's and the game's additional stages. False when there is no such stage.
    bool feature(const std::string& stageId);
    bool hide(const std::string& stageId);

    // The daily challenge
    /// The stage of `day` ("YYYY-MM-DD"), chosen from the featured stages on
    /// the day's first ask and kept; nullopt when nothing is featured.
    std::optional<StageRecord> dailyStage(const std::string& day);
    /// Records a player's run of `day`; false when the player ran that day already.
    bool recordRun(const std::string& day, const std::string& playerId, bool cleared, int64_t frames, int64_t arrived);
    /// The first `limit` clears of `day`: fewest frames first, then earliest arrival.
    std::vector<RankEntry> ranking(const std::string& day, int limit);
    /// The player's run of `day` with its place among the clears (place 0 when it did not clear).
    std::optional<RankEntry> runOf(const std::string& day, const std::string& playerId);

    /// Throws unless the database answers.
    void ping();

private:
    /// The stages `where` selects in `order`; without their documents unless `withDocuments`.
    std::vector<StageRecord> stages(const std::string& where, const std::string& order, std::vector<SqlValue> params,
                                    bool withDocuments);
    ConnectionPool& pool_;
};

}  // namespace stageserver
