/*
 * Runs the shared SQL on SQLite. SqliteDatabase keeps the path, and connect() opens a
 * SqliteConnection, whose query() and execute() take the same way: prepare() finds or compiles the
 * statement and binds the parameters, a loop steps it to its end, and finish() resets it and turns
 * a failure into a DatabaseError. Compiled statements stay with their connection until it closes.
 * Connections are opened without SQLite's mutex, so one thread at a time may use each.
 */
#include "store/SqliteDatabase.h"

#include <sqlite3.h>

#include <charconv>
#include <mutex>
#include <unordered_map>

namespace stageserver {
namespace {

DatabaseError errorOf(sqlite3* db, int code) {
    const std::string message = std::string("sqlite: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    // The low byte is the primary code: a broken unique key gives 2067, and 2067 & 0xff is 19,
    // SQLITE_CONSTRAINT. The full code then separates duplicates, which Store::insertStages tries
    // again, from other broken constraints.
    switch (code & 0xff) {
        case SQLITE_FULL: return DatabaseError(DatabaseError::Kind::Full, message);
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_CANTOPEN: return DatabaseError(DatabaseError::Kind::Unavailable, message);
        case SQLITE_CONSTRAINT:
            if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
                return DatabaseError(DatabaseError::Kind::Conflict, message);
            return DatabaseError(DatabaseError::Kind::Other, message);
        default: return DatabaseError(DatabaseError::Kind::Other, message);
    }
}

/// SQLite numbers its parameters ?1, ?2, …; the shared SQL writes them $1, $2, ….
std::string sqliteParameters(const std::string& sql) {
    // Both marks are one character, so the numbers stay in place: "$12" becomes "?12". A "$1"
    // inside a quoted literal would change too, so values belong in parameters.
    std::string out = sql;
    for (size_t i = 0; i + 1 < out.size(); ++i)
        if (out[i] == '$' && out[i + 1] >= '1' && out[i + 1] <= '9') out[i] = '?';
    return out;
}

class SqliteConnection : public Connection {
public:
    explicit SqliteConnection(const std::string& path) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr); rc != SQLITE_OK) {
            // A failed open can still leave a handle that holds the message, so the error is built
            // before the close.
            DatabaseError error = errorOf(db_, rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw error;
        }
        // Without this, sqlite3_step gives just the primary code and errorOf could not tell a
        // duplicate.
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, 5000);
        // Every answered write is on the disk before its reply goes out.
        executeScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
        // Reads straight from the mapped file, without a system call a page.
        executeScript("PRAGMA mmap_size=1073741824; PRAGMA cache_size=-16384;");
    }
    ~SqliteConnection() override {
        // sqlite3_close refuses while a statement is not finalized.
        for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    SqlRows query(const std::string& sql, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* stmt = prepare(sql, params);
        SqlRows rows;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            SqlRow row;
            const int n = sqlite3_column_count(stmt);
            for (int i = 0; i < n; ++i) {
                const int type = sqlite3_column_type(stmt, i);
                if (type == SQLITE_NULL) {
                    row.columns.emplace_back();
                } else if (type == SQLITE_INTEGER) {
                    // Written here: SQLite's own conversion allocates and keeps the text in the row.
                    char digits[24];
                    char* end = std::to_chars(digits, digits + sizeof digits, int64_t(sqlite3_column_int64(stmt, i))).ptr;
                    row.columns.emplace_back(std::string(digits, size_t(end - digits)));
                } else {
                    // The text call comes first: it may convert the value, and the byte count must
                    // be that of the converted text.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                    row.columns.emplace_back(std::string(text, size_t(sqlite3_column_bytes(stmt, i))));
                }
            }
            rows.push_back(std::move(row));
        }
        finish(stmt, rc);
        return rows;
    }

    int64_t execute(const std::string& sql, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* stmt = prepare(sql, params);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        finish(stmt, rc);
        // Only an INSERT, UPDATE or DELETE sets this count; after another statement it is still
        // the previous one's.
        return sqlite3_changes64(db_);
    }

    void executeScript(const std::string& sql) override {
        char* message = nullptr;
        if (int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message); rc != SQLITE_OK) {
            sqlite3_free(message);
            throw errorOf(db_, sqlite3_extended_errcode(db_));
        }
    }

    // With the write lock taken at once, a transaction that reads first cannot fail at its first
    // write because another has written since.
    void begin() override { executeScript("BEGIN IMMEDIATE"); }
    void commit() override { executeScript("COMMIT"); }
    void rollback() override {
        // Some errors make SQLite roll back by itself, and a second ROLLBACK would fail. The
        // result is ignored, so the clean-up does not throw over the first error.
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool usable() const override { return db_ != nullptr; }
    Dialect dialect() const override { return Dialect::Sqlite; }

private:
    sqlite3_stmt* prepare(const std::string& sql, const std::vector<SqlValue>& params) {
        // Keyed by the text as the caller wrote it. Nothing is evicted, so the SQL should come
        // from a limited set of texts.
        sqlite3_stmt*& stmt = statements_[sql];
        if (!stmt) {
            const std::string text = sqliteParameters(sql);
            if (int rc = sqlite3_prepare_v2(db_, text.c_str(), int(text.size()), &stmt, nullptr); rc != SQLITE_OK) {
                statements_.erase(sql);
                throw errorOf(db_, rc);
            }
        }
        sqlite3_reset(stmt);
        // A reset keeps the old bindings; once cleared, a parameter missing from `params` is NULL
        // and not the last call's value.
        sqlite3_clear_bindings(stmt);
        for (size_t i = 0; i < params.size(); ++i) {
            const int at = int(i + 1);
            if (const auto* n = std::get_if<int64_t>(&params[i])) {
                sqlite3_bind_int64(stmt, at, *n);
            } else if (const auto* s = std::get_if<std::string>(&params[i])) {
                // SQLite copies the text, so the kept statement holds no pointer into `params`.
                sqlite3_bind_text(stmt, at, s->data(), int(s->size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(stmt, at);
            }
        }
        return stmt;
    }

    void finish(sqlite3_stmt* stmt, int rc) {
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) throw errorOf(db_, rc);
    }

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

SqliteDatabase::SqliteDatabase(std::string path) : path_(std::move(path)) {
    // Without its memory statistics SQLite's allocations take no lock shared by
    // every connection: two threads reading at once ran 1.5 times slower with it.
    // It only takes effect before SQLite starts; later it is refused, and harmless.
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

std::unique_ptr<Connection> SqliteDatabase::connect() { return std::make_unique<SqliteConnection>(path_); }

// Each connection to ":memory:" would open an empty database of its own, so there may be just one.
size_t SqliteDatabase::maxConnections() const { return path_ == ":memory:" ? 1 : 8; }

}  // namespace stageserver
