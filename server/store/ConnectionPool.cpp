/*
 * Lends connections through leases and counts in `open_` those lent, idle or still being opened. A
 * returning connection is rolled back, then kept or dropped, and one waiter is woken either way.
 */
#include "store/ConnectionPool.h"

namespace stageserver {

ConnectionPool::ConnectionPool(std::unique_ptr<Database> database, std::chrono::milliseconds wait)
    : database_(std::move(database)), wait_(wait) {}

ConnectionPool::Lease::~Lease() {
    // A moved-from lease holds null, so a connection goes back once.
    if (connection_) pool_->giveBack(std::move(connection_));
}

ConnectionPool::Lease ConnectionPool::acquire() {
    {
        std::unique_lock lock(mutex_);
        const bool free = freed_.wait_for(lock, wait_, [this] { return !idle_.empty() || open_ < database_->maxConnections(); });
        if (!free) throw DatabaseError(DatabaseError::Kind::Unavailable, "every database connection is busy");
        if (!idle_.empty()) {
            std::unique_ptr<Connection> connection = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(connection));
        }
        ++open_;  // held while connecting, so the limit holds
    }
    try {
        return Lease(*this, database_->connect());
    } catch (...) {
        std::lock_guard lock(mutex_);
        // Frees the place reserved above, or each failed attempt would shrink the pool for good.
        --open_;
        freed_.notify_one();
        throw;
    }
}

void ConnectionPool::giveBack(std::unique_ptr<Connection> connection) {
    connection->rollback();  // a transaction left open by a throw ends here
    std::lock_guard lock(mutex_);
    if (connection->usable()) {
        idle_.push_back(std::move(connection));
    } else {
        // The dropped connection's place lets a waiter open a new one.
        --open_;
    }
    freed_.notify_one();
}

void ConnectionPool::transaction(const std::function<void(Connection&)>& work) {
    Lease lease = acquire();
    // Outside the try: if this throws, the lease's return does the rollback.
    lease->begin();
    try {
        work(*lease);
        lease->commit();
    } catch (...) {
        lease->rollback();
        throw;
    }
}

}  // namespace stageserver
