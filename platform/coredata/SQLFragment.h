// The vocabulary of pushing a predicate down into the store's SQL: the store tells, for a key,
// which column holds it and how the value is stored (SQLColumnResolver); the predicate answers a
// WHERE-clause fragment whose constants are all bound parameters (SQLFragment), so no text from
// outside ever becomes SQL.
#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CoreData {

// How an attribute's value lies in its column. Dates are REAL seconds since 2001-01-01,
// booleans INTEGER 0/1, binary data BLOB. Text columns must use SQLite's default (binary)
// collation, so equality in SQL is byte equality as it is in memory.
enum class SQLStorageKind { Integer, Real, Text, Date, Boolean, Binary };

struct SQLColumn {
    std::string name; // already quoted for SQL, qualified as the store needs ("t0"."ZTITLE")
    SQLStorageKind kind = SQLStorageKind::Text;
};

// Answers the column of a key path, or nothing when it is not a plain attribute of the fetched
// entity (a relationship, a path through one, an unknown key).
using SQLColumnResolver = std::function<std::optional<SQLColumn>(std::string_view keyPath)>;

struct SQLFragment {
    // An expression that is 0 or 1 for every row (never NULL), with "?" placeholders.
    std::string text;
    // One per "?", in order, already in storage form: null, integers (64-bit signed), reals,
    // strings or data (dates arrive as reals, booleans as integers).
    std::vector<Foundation::Value> bindings;
};

} // namespace CoreData
