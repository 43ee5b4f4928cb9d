#pragma once
// The embedded database: one SQLite file in WAL mode (readers never wait for
// the writer), a write lock taken at the start of every writing transaction,
// prepared statements kept per connection.

#include <string>

#include "store/Database.h"

namespace stageserver {

class SqliteDatabase : public Database {
public:
    /// The database in file `path` (made when missing), or one in memory for
    /// ":memory:" (then a single connection, which holds it).
    explicit SqliteDatabase(std::string path);
    std::unique_ptr<Connection> connect() override;
    size_t maxConnections() const override;
    Dialect dialect() const override { return Dialect::Sqlite; }

private:
    std::string path_;
};

}  // namespace stageserver
