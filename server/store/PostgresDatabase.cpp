/*
 * Implements the connection interface on libpq. query and execute share run, which prepares a
 * statement the first time its text is seen on this connection and afterwards executes it by name;
 * scripts and the begin and commit commands go through PQexec instead. Their results pass through
 * check, which hands good ones back and turns failures into a DatabaseError whose kind tells the
 * caller whether trying again makes sense. rollback is the exception: it drops its result without
 * a check.
 */
#include "store/PostgresDatabase.h"

#include <libpq-fe.h>

#include <unordered_map>

namespace stageserver {
namespace {

using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

class PostgresConnection : public Connection {
public:
    explicit PostgresConnection(const std::string& url) {
        // Our time-out first, so that one in the URI wins.
        const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
        const char* values[] = {"2", "pomu-server", url.c_str(), nullptr};
        conn_ = PQconnectdbParams(keys, values, 1);
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            // Copied first, because PQfinish frees the text; and PQfinish is needed here, since a
            // constructor that throws gets no destructor call.
            std::string message = std::string("postgresql: ") + (conn_ ? PQerrorMessage(conn_) : "out of memory");
            PQfinish(conn_);
            conn_ = nullptr;
            throw DatabaseError(DatabaseError::Kind::Unavailable, trimmed(message));
        }
        // Without this libpq prints notices to stderr, such as the one for a table that CREATE
        // TABLE IF NOT EXISTS finds present.
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    }
    ~PostgresConnection() override { PQfinish(conn_); }

    SqlRows query(const std::string& sql, const std::vector<SqlValue>& params) override {
        ResultPtr result = run(sql, params);
        SqlRows rows;
        const int n = PQntuples(result.get()), columns = PQnfields(result.get());
        rows.reserve(size_t(n));
        for (int r = 0; r < n; ++r) {
            SqlRow row;
            for (int c = 0; c < columns; ++c) {
                // PQgetvalue gives an empty string for NULL too, so only this test keeps the two
                // apart.
                if (PQgetisnull(result.get(), r, c))
                    row.columns.emplace_back();
                else
                    row.columns.emplace_back(std::string(PQgetvalue(result.get(), r, c), size_t(PQgetlength(result.get(), r, c))));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    int64_t execute(const std::string& sql, const std::vector<SqlValue>& params) override {
        ResultPtr result = run(sql, params);
        const char* count = PQcmdTuples(result.get());
        // The count is empty text for commands without one, such as CREATE TABLE, and stoll would
        // throw on it.
        return *count ? std::stoll(count) : 0;
    }

    void executeScript(const std::string& sql) override { check(ResultPtr(PQexec(conn_, sql.c_str()), &PQclear)); }
    void begin() override { executeScript("BEGIN"); }
    void commit() override { executeScript("COMMIT"); }
    void rollback() override {
        // The result is not checked, so a failed ROLLBACK does not throw; the pool calls this
        // while a lease is being destroyed, where a throw would end the program.
        if (usable() && PQtransactionStatus(conn_) != PQTRANS_IDLE) PQclear(PQexec(conn_, "ROLLBACK"));
    }
    bool usable() const override { return conn_ && PQstatus(conn_) == CONNECTION_OK; }
    Dialect dialect() const override { return Dialect::Postgres; }

private:
    static std::string trimmed(std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    }

    ResultPtr run(const std::string& sql, const std::vector<SqlValue>& params) {
        // Names run s1, s2, … in order of first use. A failed prepare erases its entry below, so
        // the next call prepares again instead of executing a name the server does not know.
        auto [it, fresh] = statements_.try_emplace(sql, "s" + std::to_string(statements_.size() + 1));
        if (fresh) {
            ResultPtr prepared(PQprepare(conn_, it->second.c_str(), sql.c_str(), int(params.size()), nullptr), &PQclear);
            try {
                check(std::move(prepared));
            } catch (...) {
                statements_.erase(it);
                throw;
            }
        }
        // Sized up front and alive until the call returns, so the pointers in `values` stay valid.
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            if (const auto* n = std::get_if<int64_t>(&params[i])) {
                texts[i] = std::to_string(*n);
                values[i] = texts[i].c_str();
            } else if (const auto* s = std::get_if<std::string>(&params[i])) {
                values[i] = s->c_str();
            } else {
                values[i] = nullptr;
            }
        }
        ResultPtr result(PQexecPrepared(conn_, it->second.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0),
                         &PQclear);
        return check(std::move(result));
    }

    ResultPtr check(ResultPtr result) {
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
        const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
        const std::string code = state ? state : "";
        const std::string message = trimmed(std::string("postgresql: ") + PQerrorMessage(conn_));
        DatabaseError::Kind kind = DatabaseError::Kind::Other;
        // Class 08 is a connection failure, 57P a server shutting down or starting, 40001 and
        // 40P01 a serialization failure and a deadlock: a later try can succeed.
        if (!usable() || code.rfind("08", 0) == 0 || code.rfind("57P", 0) == 0 || code == "40001" || code == "40P01")
            kind = DatabaseError::Kind::Unavailable;
        else if (code == "53100")
            kind = DatabaseError::Kind::Full;
        else if (code == "23505")
            kind = DatabaseError::Kind::Conflict;
        throw DatabaseError(kind, message);
    }

    PGconn* conn_ = nullptr;
    std::unordered_map<std::string, std::string> statements_;
};

}  // namespace

PostgresDatabase::PostgresDatabase(std::string url, size_t maxConnections)
    : url_(std::move(url)), maxConnections_(maxConnections) {}

std::unique_ptr<Connection> PostgresDatabase::connect() { return std::make_unique<PostgresConnection>(url_); }

}  // namespace stageserver
