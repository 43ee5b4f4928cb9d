#pragma once
// The database's schema, in numbered steps written once for both dialects
// (with the type names each gives its own).
// Each step runs in its own transaction and is recorded in schema_migrations;
// a database is brought up to date by running the steps it has not recorded.

#include <string>
#include <vector>

#include "store/ConnectionPool.h"

namespace stageserver {

struct Migration {
    int version;
    std::string name;
    std::string sql;  ///< with {BIG}, {REAL} and {FLAG} for the dialect's types
};

/// Every step, in order.
const std::vector<Migration>& migrations();

/// The newest version recorded in the database (0 for a new one).
int schemaVersion(ConnectionPool& pool);

/// Runs every step the database lacks; returns how many ran. Safe with
/// several servers starting at once on one PostgreSQL (they take turns).
/// Throws DatabaseError (Other) when the database is newer than this program.
int migrate(ConnectionPool& pool);

}  // namespace stageserver
