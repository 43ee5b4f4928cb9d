/*
 * Turns result columns, which arrive as text, into values, and picks the database class from the
 * start of the URL. A column index out of range throws std::out_of_range.
 */
#include "store/Database.h"

#include <charconv>

#include "store/PostgresDatabase.h"
#include "store/SqliteDatabase.h"

namespace stageserver {

const std::string& SqlRow::text(size_t i) const {
    // Static, so the reference returned for NULL outlives the call.
    static const std::string empty;
    const std::optional<std::string>& value = columns.at(i);
    return value ? *value : empty;
}

int64_t SqlRow::number(size_t i) const {
    const std::optional<std::string>& value = columns.at(i);
    // NULL and empty text both read as 0; isNull tells NULL apart from a real 0.
    if (!value || value->empty()) return 0;
    int64_t number = 0;
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
    if (error != std::errc()) throw std::invalid_argument("not a whole number: " + *value);
    return number;
}

std::unique_ptr<Database> openDatabase(const std::string& url) {
    if (url.rfind("sqlite:", 0) == 0) {
        const std::string path = url.substr(7);
        if (path.empty()) throw std::invalid_argument("sqlite: needs a file, as in sqlite:/var/lib/pomu-server/stages.db");
        return std::make_unique<SqliteDatabase>(path);
    }
    // The whole URL is passed on, scheme included.
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return std::make_unique<PostgresDatabase>(url);
    throw std::invalid_argument("the database is sqlite:PATH or postgresql://…");
}

}  // namespace stageserver
