#pragma once
// The one interface both databases are reached through: a connection runs SQL
// with bound parameters ($1, $2, … in the text, never spliced in) and returns
// every value as text. SQLite and PostgreSQL each implement it; the Store
// above speaks only to this.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace stageserver {

/// A bound parameter: NULL, a whole number or a text.
using SqlValue = std::variant<std::monostate, int64_t, std::string>;

/// One row of a result, each column as text (nullopt for NULL).
struct SqlRow {
    std::vector<std::optional<std::string>> columns;
    /// Column `i` as text ("" for NULL).
    const std::string& text(size_t i) const;
    /// Column `i` as a whole number (0 for NULL).
    int64_t number(size_t i) const;
    bool isNull(size_t i) const { return !columns.at(i).has_value(); }
};
using SqlRows = std::vector<SqlRow>;

/// Which SQL the migrations are written in.
enum class Dialect { Sqlite, Postgres };

/// A failed database call, by what the caller can do about it.
class DatabaseError : public std::runtime_error {
public:
    enum class Kind {
        Unavailable,  ///< the database cannot be reached or is busy: try again later
        Full,         ///< no room left to write
        Conflict,     ///< a unique key is taken already
        Other,        ///< anything else: a fault of ours
    };
    DatabaseError(Kind kind, const std::string& message) : std::runtime_error(message), kind(kind) {}
    Kind kind;
};

/// One open connection, used by one thread at a time.
class Connection {
public:
    virtual ~Connection() = default;
    /// Runs one statement with `params` bound to $1, $2, …; its rows.
    virtual SqlRows query(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;
    /// Runs one statement with `params`; the number of rows it changed.
    virtual int64_t execute(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;
    /// Runs several statements without parameters (the migrations).
    virtual void executeScript(const std::string& sql) = 0;
    /// Starts a transaction that will write (SQLite takes its write lock at once).
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    /// False once the connection is known to be broken; the pool then drops it.
    virtual bool usable() const = 0;
    virtual Dialect dialect() const = 0;
};

/// Opens connections to one database.
class Database {
public:
    virtual ~Database() = default;
    /// A new connection; throws DatabaseError (Unavailable) when none can be made.
    virtual std::unique_ptr<Connection> connect() = 0;
    /// How many connections may be open at once.
    virtual size_t maxConnections() const = 0;
    virtual Dialect dialect() const = 0;
};

/// The database a URL names: "sqlite:PATH" (":memory:" for one in memory) or
/// "postgresql://…" / "postgres://…" (a libpq connection URI). Throws
/// std::invalid_argument for any other URL.
std::unique_ptr<Database> openDatabase(const std::string& url);

}  // namespace stageserver
