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

    sqlite3* db = nullptr;
    std::vector<sqlite3_stmt*> statements;
};
