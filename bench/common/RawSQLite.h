// The baselines' store: a SQLite file written with plain prepared statements, the way a program
// without an object layer would. A benchmark derives from it and creates its own tables.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

class RawSQLite {
public:
    explicit RawSQLite(const std::string& path)
    {
        sqlite3_open(path.c_str(), &db);
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = NORMAL");
    }
    ~RawSQLite()
    {
        for (auto* s : statements)
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
    RawSQLite(const RawSQLite&) = delete;
    RawSQLite& operator=(const RawSQLite&) = delete;

    void exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    // Prepared once; finalized with the store.
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        statements.push_back(statement);
        return statement;
    }
    // Runs the statement; the first column of its first row, or 0.
    static int64_t run(sqlite3_stmt* statement)
    {
        int64_t value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
        sqlite3_reset(statement);
        return value;
    }

    // The rows of a table of a store file, read through a connection of its own (-1 on failure).
    static int64_t countRows(const std::string& path, const char* table)
    {
        sqlite3* other = nullptr;
        sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        std::string sql = std::string("SELECT count(*) FROM \"") + table + "\"";
        sqlite3_prepare_v2(other, sql.c_str(), -1, &statement, nullptr);
        int64_t n =
            statement && sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        sqlite3_close(other);
        return n;
    }

    sqlite3* db = nullptr;
    std::vector<sqlite3_stmt*> statements;
};
