#include "store/Migrations.h"

#include "base/Clock.h"

namespace stageserver {
namespace {

// Times are milliseconds since 1970 (UTC) in both databases; flags are 0 or 1.
const Migration kFirst{
    1, "players, stages, plays, additions, daily runs",
    R"sql(
CREATE TABLE players (
  id TEXT PRIMARY KEY,
  token_hash TEXT NOT NULL UNIQUE,
  name TEXT,
  created INTEGER NOT NULL
);
CREATE TABLE stages (
  id TEXT PRIMARY KEY,
  document TEXT NOT NULL,
  document_hash TEXT NOT NULL UNIQUE,
  author TEXT REFERENCES players(id) ON DELETE SET NULL,
  created INTEGER NOT NULL,
  plays INTEGER NOT NULL DEFAULT 0,
  clears INTEGER NOT NULL DEFAULT 0,
  proof_size INTEGER,
  proof_x REAL,
  proof_at REAL,
  proof_frames INTEGER,
  hidden INTEGER NOT NULL DEFAULT 0,
  featured INTEGER
);
CREATE INDEX stages_new ON stages (created DESC, id DESC) WHERE hidden = 0;
CREATE INDEX stages_popular ON stages (plays DESC, id DESC) WHERE hidden = 0;
CREATE INDEX stages_author ON stages (author, created DESC, id DESC);
CREATE INDEX stages_featured ON stages (featured, id) WHERE featured IS NOT NULL;
CREATE TABLE plays (
  stage TEXT NOT NULL REFERENCES stages(id) ON DELETE CASCADE,
  player TEXT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  cleared INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL,
  PRIMARY KEY (stage, player)
);
CREATE TABLE additions (
  position INTEGER PRIMARY KEY,
  stage TEXT UNIQUE REFERENCES stages(id) ON DELETE SET NULL
);
CREATE TABLE daily (
  day TEXT PRIMARY KEY,
  stage TEXT NOT NULL
);
CREATE TABLE daily_runs (
  day TEXT NOT NULL,
  player TEXT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  cleared INTEGER NOT NULL,
  frames INTEGER NOT NULL,
  arrived INTEGER NOT NULL,
  PRIMARY KEY (day, player)
);
CREATE INDEX daily_ranking ON daily_runs (day, cleared, frames, arrived);
)sql",
    R"sql(
CREATE TABLE players (
  id TEXT PRIMARY KEY,
  token_hash TEXT NOT NULL UNIQUE,
  name TEXT,
  created BIGINT NOT NULL
);
CREATE TABLE stages (
  id TEXT PRIMARY KEY,
  document TEXT NOT NULL,
  document_hash TEXT NOT NULL UNIQUE,
  author TEXT REFERENCES players(id) ON DELETE SET NULL,
  created BIGINT NOT NULL,
  plays BIGINT NOT NULL DEFAULT 0,
  clears BIGINT NOT NULL DEFAULT 0,
  proof_size INTEGER,
  proof_x DOUBLE PRECISION,
  proof_at DOUBLE PRECISION,
  proof_frames BIGINT,
  hidden SMALLINT NOT NULL DEFAULT 0,
  featured BIGINT
);
CREATE INDEX stages_new ON stages (created DESC, id DESC) WHERE hidden = 0;
CREATE INDEX stages_popular ON stages (plays DESC, id DESC) WHERE hidden = 0;
CREATE INDEX stages_author ON stages (author, created DESC, id DESC);
CREATE INDEX stages_featured ON stages (featured, id) WHERE featured IS NOT NULL;
CREATE TABLE plays (
  stage TEXT NOT NULL REFERENCES stages(id) ON DELETE CASCADE,
  player TEXT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  cleared SMALLINT NOT NULL DEFAULT 0,
  created BIGINT NOT NULL,
  PRIMARY KEY (stage, player)
);
CREATE TABLE additions (
  position INTEGER PRIMARY KEY,
  stage TEXT UNIQUE REFERENCES stages(id) ON DELETE SET NULL
);
CREATE TABLE daily (
  day TEXT PRIMARY KEY,
  stage TEXT NOT NULL
);
CREATE TABLE daily_runs (
  day TEXT NOT NULL,
  player TEXT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  cleared SMALLINT NOT NULL,
  frames BIGINT NOT NULL,
  arrived BIGINT NOT NULL,
  PRIMARY KEY (day, player)
);
CREATE INDEX daily_ranking ON daily_runs (day, cleared, frames, arrived);
)sql"};

const char* kCreateLedger = "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied BIGINT NOT NULL)";

int recordedVersion(Connection& connection) {
    SqlRows rows = connection.query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    return rows.empty() ? 0 : int(rows[0].number(0));
}

}  // namespace

const std::vector<Migration>& migrations() {
    static const std::vector<Migration> all{kFirst};
    return all;
}

int schemaVersion(ConnectionPool& pool) {
    ConnectionPool::Lease lease = pool.acquire();
    lease->executeScript(kCreateLedger);
    return recordedVersion(*lease);
}

int migrate(ConnectionPool& pool) {
    int ran = 0;
    for (const Migration& step : migrations()) {
        pool.transaction([&](Connection& c) {
            // One server at a time past this point; the lock ends with the transaction.
            if (c.dialect() == Dialect::Postgres) c.query("SELECT pg_advisory_xact_lock(7007001)");
            c.executeScript(kCreateLedger);
            const int have = recordedVersion(c);
            if (have >= step.version) return;
            c.executeScript(c.dialect() == Dialect::Sqlite ? step.sqlite : step.postgres);
            c.execute("INSERT INTO schema_migrations (version, name, applied) VALUES ($1, $2, $3)",
                      {int64_t(step.version), step.name, nowMillis()});
            ++ran;
        });
    }
    if (int have = schemaVersion(pool); have > migrations().back().version)
        throw DatabaseError(DatabaseError::Kind::Other, "the database's schema (version " + std::to_string(have) +
                                                            ") is newer than this program's (" +
                                                            std::to_string(migrations().back().version) + ")");
    return ran;
}

}  // namespace stageserver
