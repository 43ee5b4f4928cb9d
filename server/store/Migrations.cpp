/*
 * Holds the schema as numbered SQL steps and applies the missing ones. migrate opens a transaction
 * for each step, makes sure the ledger table exists, compares the highest recorded version with
 * the step's, and runs and records the step if it is lacking. Only the highest version is
 * compared, so versions must rise along the list; a step added later with a lower number would be
 * skipped.
 */
#include "store/Migrations.h"

#include "base/Clock.h"

namespace stageserver {
namespace {

// Times are milliseconds since 1970 (UTC) in both databases; flags are 0 or 1.
// The steps are written once: {BIG}, {REAL} and {FLAG} become each dialect's
// types for whole numbers, reals and flags.
const Migration kFirst{1, "players, stages, plays, additions, daily runs", R"sql(
CREATE TABLE players (
  id TEXT PRIMARY KEY,
  token_hash TEXT NOT NULL UNIQUE,
  name TEXT,
  created {BIG} NOT NULL
);
CREATE TABLE stages (
  id TEXT PRIMARY KEY,
  document TEXT NOT NULL,
  document_hash TEXT NOT NULL UNIQUE,
  author TEXT REFERENCES players(id) ON DELETE SET NULL,
  created {BIG} NOT NULL,
  plays {BIG} NOT NULL DEFAULT 0,
  clears {BIG} NOT NULL DEFAULT 0,
  proof_size INTEGER,
  proof_x {REAL},
  proof_at {REAL},
  proof_frames {BIG},
  hidden {FLAG} NOT NULL DEFAULT 0,
  featured {BIG}
);
CREATE INDEX stages_new ON stages (created DESC, id DESC) WHERE hidden = 0;
CREATE INDEX stages_popular ON stages (plays DESC, id DESC) WHERE hidden = 0;
CREATE INDEX stages_author ON stages (author, created DESC, id DESC);
CREATE INDEX stages_featured ON stages (featured, id) WHERE featured IS NOT NULL;
CREATE TABLE plays (
  stage TEXT NOT NULL REFERENCES stages(id) ON DELETE CASCADE,
  player TEXT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  cleared {FLAG} NOT NULL DEFAULT 0,
  created {BIG} NOT NULL,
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
  cleared {FLAG} NOT NULL,
  frames {BIG} NOT NULL,
  arrived {BIG} NOT NULL,
  PRIMARY KEY (day, player)
);
CREATE INDEX daily_ranking ON daily_runs (day, cleared, frames, arrived);
)sql"};

/// `sql` with the type names of `dialect`.
std::string inDialect(std::string sql, Dialect dialect) {
    const bool lite = dialect == Dialect::Sqlite;
    const std::pair<const char*, const char*> types[] = {
        {"{BIG}", lite ? "INTEGER" : "BIGINT"}, {"{REAL}", lite ? "REAL" : "DOUBLE PRECISION"}, {"{FLAG}", lite ? "INTEGER" : "SMALLINT"}};
    // Replaces one occurrence at a time until none is left; it ends because no replacement holds a
    // placeholder. For PostgreSQL `created {BIG} NOT NULL` becomes `created BIGINT NOT NULL`.
    for (const auto& [name, type] : types)
        for (size_t at; (at = sql.find(name)) != std::string::npos;) sql.replace(at, std::string(name).size(), type);
    return sql;
}

const char* kCreateLedger = "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied BIGINT NOT NULL)";

int recordedVersion(Connection& connection) {
    // MAX over an empty ledger is NULL, which COALESCE turns into 0, below the first step's
    // version.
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
    // Created here too, so a database that was never migrated reads as version 0 instead of
    // failing on a missing table.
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
            // Read under the lock: a server that waited sees here what the other one recorded, and
            // skips the step.
            const int have = recordedVersion(c);
            if (have >= step.version) return;
            c.executeScript(inDialect(step.sql, c.dialect()));
            // Recorded in the step's own transaction, so the tables and their ledger row appear
            // together or not at all.
            c.execute("INSERT INTO schema_migrations (version, name, applied) VALUES ($1, $2, $3)",
                      {int64_t(step.version), step.name, nowMillis()});
            ++ran;
        });
    }
    // A ledger at version 3 makes a program whose last step is 1 skip it and then stop here.
    if (int have = schemaVersion(pool); have > migrations().back().version)
        throw DatabaseError(DatabaseError::Kind::Other, "the database's schema (version " + std::to_string(have) +
                                                            ") is newer than this program's (" +
                                                            std::to_string(migrations().back().version) + ")");
    return ran;
}

}  // namespace stageserver
