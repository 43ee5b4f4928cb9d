#pragma once
// PostgreSQL through libpq: every statement prepared once per connection and
// run with its parameters bound as text; a connection that breaks (the server
// stopped or restarted) is dropped, and the next call connects anew.

#include <string>

#include "store/Database.h"

namespace stageserver {

class PostgresDatabase : public Database {
public:
    /// `url` is a libpq connection URI ("postgresql://user@host:port/db?…"). A
    /// connection attempt gives up after 2 s unless the URI says otherwise.
    explicit PostgresDatabase(std::string url, size_t maxConnections = 16);
    std::unique_ptr<Connection> connect() override;
    size_t maxConnections() const override { return maxConnections_; }
    Dialect dialect() const override { return Dialect::Postgres; }

private:
    std::string url_;
    size_t maxConnections_;
};

}  // namespace stageserver
