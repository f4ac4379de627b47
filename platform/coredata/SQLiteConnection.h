// Internal to the Core Data stand-in: one SQLite connection with a cache of prepared
// statements keyed by their text, so the statements a store runs again and again are compiled
// once per connection. Values go in and out only through bound parameters and typed columns.
// A connection is used by one thread at a time (the store hands connections out). A statement
// from prepare() is valid until the next prepare() on the same connection.
#pragma once

#include "platform/coredata/AttributeDescription.h"
#include "platform/coredata/SlotValues.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace CoreData {

inline constexpr const char* SQLiteErrorDomain = "NSSQLiteErrorDomain";

class SQLiteConnection {
    // Only open() holds one, so only open() makes a connection.
    struct Key {
        explicit Key() = default;
    };

public:
    class Statement {
    public:
        explicit Statement(sqlite3_stmt* statement) : m_statement(statement) {}
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        // Parameters are numbered from 1; values are in storage form (SQLFragment.h), except
        // that dates and booleans are converted here too.
        void bind(int index, const Foundation::Value& value);
        // A slot's value without copying texts and bytes: the values must outlive the statement's
        // next step (and it is not to be stepped again before it is bound anew).
        void bindSlot(int index, const SlotValues& values, size_t slot);
        void bindInteger(int index, int64_t value);
        // True while a row is ready; false at the end or on an error (see ok()).
        bool step();
        bool ok() const { return m_ok; }
        void reset();

        int columnCount() const;
        bool isNull(int column) const;
        int64_t integer(int column) const;
        // A column as an attribute of the type holds it (null for SQL NULL).
        Foundation::Value value(int column, AttributeType type) const;
        // A column as SQLite typed it.
        Foundation::Value rawValue(int column) const;
        // A column's text (what value() holds for a string attribute) in the statement's own
        // memory: valid until the statement steps or is reset.
        std::string_view text(int column) const;

    private:
        void bindValue(int index, const Foundation::Value& value, void (*lifetime)(void*));

        sqlite3_stmt* m_statement;
        bool m_ok = true;
    };

    // Opens (creating when asked) the database file; nothing and an error when it cannot.
    static std::unique_ptr<SQLiteConnection> open(const std::string& path, bool create,
                                                  Foundation::ErrorPtr* error);
    SQLiteConnection(Key, sqlite3* db) : m_db(db) {}
    ~SQLiteConnection();
    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    sqlite3* handle() const { return m_db; }
    // A cached statement, reset and with its bindings cleared; nothing when the text does not
    // compile (the error tells why).
    Statement* prepare(const std::string& sql, Foundation::ErrorPtr* error = nullptr);
    bool exec(const std::string& sql, Foundation::ErrorPtr* error = nullptr);
    // The connection's last error as an error of the SQLite domain.
    Foundation::ErrorPtr lastError() const;
    int lastErrorCode() const;

private:
    sqlite3* m_db;
    std::unordered_map<std::string, std::unique_ptr<Statement>> m_statements;
};

// Quotes an identifier for SQL ("name" with inner quotes doubled).
std::string quoteIdentifier(std::string_view name);

} // namespace CoreData
