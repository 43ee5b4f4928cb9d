#pragma once
// Connections to one database lent to the threads that need them: at most the
// database's own limit open at once, a broken one dropped when it comes back,
// and a caller that waits too long told the database is unavailable.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "store/Database.h"

namespace stageserver {

class ConnectionPool {
public:
    explicit ConnectionPool(std::unique_ptr<Database> database,
                            std::chrono::milliseconds wait = std::chrono::milliseconds(2000));

    /// A connection lent until this goes out of scope.
    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> connection)
            : pool_(&pool), connection_(std::move(connection)) {}
        Lease(Lease&&) = default;
        ~Lease();
        Connection* operator->() const { return connection_.get(); }
        Connection& operator*() const { return *connection_; }

    private:
        ConnectionPool* pool_;
        std::unique_ptr<Connection> connection_;
    };

    /// An idle connection or a new one; throws DatabaseError (Unavailable)
    /// when none is free within the wait or none can be opened.
    Lease acquire();

    /// Runs `work` in one writing transaction on one connection: committed
    /// when it returns, rolled back when it throws (and the throw goes on).
    void transaction(const std::function<void(Connection&)>& work);

    Dialect dialect() const { return database_->dialect(); }

private:
    void giveBack(std::unique_ptr<Connection> connection);

    std::unique_ptr<Database> database_;
    std::chrono::milliseconds wait_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Connection>> idle_;
    size_t open_ = 0;
};

}  // namespace stageserver
