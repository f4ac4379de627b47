// Pushed-down predicates must select exactly the rows that evaluation in memory selects: a small
// SQLite table holds the same records as a list of dictionaries, and every case runs both ways.
#include "platform/coredata/Predicate.h"

#include "NestedFormat.h"

#include "platform/foundation/Decimal.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <set>

using CoreData::Predicate;
using CoreData::SQLColumn;
using CoreData::SQLFragment;
using CoreData::SQLStorageKind;
using Foundation::Array;
using Foundation::Data;
using Foundation::Date;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

const std::map<std::string, SQLStorageKind, std::less<>> s_columns = {
    {"backendId", SQLStorageKind::Integer},  {"type", SQLStorageKind::Integer},
    {"active", SQLStorageKind::Integer},     {"title", SQLStorageKind::Text},
    {"inFavorite", SQLStorageKind::Boolean}, {"rating", SQLStorageKind::Integer},
    {"year", SQLStorageKind::Text},          {"favoriteDate", SQLStorageKind::Date},
    {"fileBytes", SQLStorageKind::Real},     {"payload", SQLStorageKind::Binary},
};

std::optional<SQLColumn> resolve(std::string_view key)
{
    auto it = s_columns.find(key);
    if (it == s_columns.end())
        return std::nullopt;
    return SQLColumn{"\"t0\".\"Z" + it->first + "\"", it->second};
}

Array records()
{
    return {
        Dictionary{{"backendId", 1},
                   {"type", 1},
                   {"active", 1},
                   {"title", "Ёлки-палки"},
                   {"inFavorite", true},
                   {"rating", 8},
                   {"year", "2010"},
                   {"favoriteDate", Date::fromReferenceDate(500)},
                   {"fileBytes", 1.5},
                   {"payload", Data::fromString("ab")},
                   {"categories", Array{Dictionary{{"backendId", 3}}}}},
        Dictionary{{"backendId", 2},
                   {"type", 1},
                   {"active", 0},
                   {"title", "Мой сосед"},
                   {"inFavorite", false},
                   {"rating", 5},
                   {"year", "1999"},
                   {"favoriteDate", Date::fromReferenceDate(100)},
                   {"fileBytes", 2.0}},
        Dictionary{{"backendId", 3}, {"type", 0}, {"active", 1}, {"title", "елки"}, {"rating", 9}},
        Dictionary{
            {"backendId", 4}, {"type", 1}, {"active", 1}, {"title", "ЁЖИК в тумане"}, {"inFavorite", true}},
        Dictionary{{"backendId", 5}, {"type", 1}},
        Dictionary{{"backendId", 6},
                   {"type", 1},
                   {"active", 1},
                   {"title", "x'); DROP TABLE t0; --"},
                   {"rating", 8},
                   {"year", "2010"},
                   {"payload", Data::fromString("zz")}},
    };
}

class PredicateSQL : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        ASSERT_TRUE(Predicate::registerSQLFunctions(m_db));
        exec("CREATE TABLE t0 (Z_PK INTEGER PRIMARY KEY, ZbackendId INTEGER, Ztype INTEGER, Zactive INTEGER, "
             "Ztitle TEXT, ZinFavorite INTEGER, Zrating INTEGER, Zyear TEXT, ZfavoriteDate REAL, ZfileBytes "
             "REAL, "
             "Zpayload BLOB)");
        Array rows = records();
        for (size_t i = 0; i < rows.size(); ++i) {
            sqlite3_stmt* insert = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(m_db, "INSERT INTO t0 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1,
                                         &insert, nullptr),
                      SQLITE_OK);
            sqlite3_bind_int64(insert, 1, int64_t(i));
            int index = 2;
            for (const char* key : {"backendId", "type", "active", "title", "inFavorite", "rating", "year",
                                    "favoriteDate", "fileBytes", "payload"}) {
                const Value& v = rows[i][key];
                Value stored = v.isDate()   ? Value(v.date().timeIntervalSinceReferenceDate())
                               : v.isBool() ? Value(int64_t(v.boolValue()))
                                            : v;
                bind(insert, index++, stored);
            }
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_finalize(insert);
        }
    }

    void TearDown() override { sqlite3_close(m_db); }

    void exec(const char* sql)
    {
        ASSERT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

    static void bind(sqlite3_stmt* statement, int index, const Value& v)
    {
        switch (v.type()) {
        case Value::Type::Null:
            sqlite3_bind_null(statement, index);
            break;
        case Value::Type::Integer:
            sqlite3_bind_int64(statement, index, v.longLongValue());
            break;
        case Value::Type::Real:
            sqlite3_bind_double(statement, index, v.doubleValue());
            break;
        case Value::Type::String:
            sqlite3_bind_text(statement, index, v.string().data(), int(v.string().size()), SQLITE_TRANSIENT);
            break;
        case Value::Type::Data:
            sqlite3_bind_blob(statement, index, v.data().bytes(), int(v.data().length()), SQLITE_TRANSIENT);
            break;
        default:
            FAIL() << "binding of an unexpected kind: " << v.description();
        }
    }

    std::set<int64_t> selectSQL(const SQLFragment& where)
    {
        std::string sql = "SELECT Z_PK FROM t0 WHERE " + where.text;
        sqlite3_stmt* select = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &select, nullptr), SQLITE_OK)
            << sql << ": " << sqlite3_errmsg(m_db);
        std::set<int64_t> out;
        if (!select)
            return out;
        EXPECT_EQ(sqlite3_bind_parameter_count(select), int(where.bindings.size())) << sql;
        for (size_t i = 0; i < where.bindings.size(); ++i)
            bind(select, int(i + 1), where.bindings[i]);
        while (sqlite3_step(select) == SQLITE_ROW)
            out.insert(sqlite3_column_int64(select, 0));
        sqlite3_finalize(select);
        return out;
    }

    static std::set<int64_t> selectInMemory(const Predicate& p)
    {
        Array rows = records();
        std::set<int64_t> out;
        for (size_t i = 0; i < rows.size(); ++i)
            if (p.evaluateWithObject(rows[i]))
                out.insert(int64_t(i));
        return out;
    }

    sqlite3* m_db = nullptr;
};

enum class Pushdown { Always, WithFunctions, Never };

struct PushdownCase {
    const char* format;
    Array arguments;
    Pushdown pushdown;
};

TEST_F(PredicateSQL, PushedDownResultsEqualInMemoryResults)
{
    const PushdownCase cases[] = {
        {"(backendId == %d) AND (type == %d)", {1, 1}, Pushdown::Always},
        {"backendId == %d", {3}, Pushdown::Always},
        {"backendId == %@", {Value(4)}, Pushdown::Always},
        // A text never equals a number in memory; SQLite would coerce it, so it is said as a constant.
        {"backendId == %@", {Value("4")}, Pushdown::Always},
        {"backendId != %@", {Value("4")}, Pushdown::Always},
        {"(active == 1) AND (type == %d)", {1}, Pushdown::Always},
        {"active == YES AND inFavorite == TRUE", {}, Pushdown::Always},
        {"inFavorite == NO", {}, Pushdown::Always},
        {"inFavorite != YES", {}, Pushdown::Always},
        {"NOT (inFavorite == YES)", {}, Pushdown::Always},
        {"title == %@", {"Ёлки-палки"}, Pushdown::Always},
        {"title != %@", {"Ёлки-палки"}, Pushdown::Always},
        {"title == nil", {}, Pushdown::Always},
        {"title != nil", {}, Pushdown::Always},
        {"title == 5", {}, Pushdown::Always},
        {"year == %@", {"2010"}, Pushdown::Always},
        {"rating > %d", {7}, Pushdown::Always},
        {"rating <= %d", {8}, Pushdown::Always},
        {"rating < %f", {8.5}, Pushdown::Always},
        {"%d < rating", {8}, Pushdown::Always},
        {"rating == 8.0", {}, Pushdown::Always},
        {"rating >= nil", {}, Pushdown::Always},
        // Rows without a rating are not greater than 5, so NOT selects them.
        {"NOT (rating > 5)", {}, Pushdown::Always},
        {"rating BETWEEN {6, 9}", {}, Pushdown::Always},
        {"backendId IN %@", {Value(Array{1, 3, "x", 99})}, Pushdown::Always},
        {"rating IN %@", {Value(Array{8, Value()})}, Pushdown::Always},
        {"rating IN {}", {}, Pushdown::Always},
        {"title IN %@", {Value(Array{"елки", "Мой сосед"})}, Pushdown::Always},
        {"favoriteDate > %@", {Date::fromReferenceDate(200)}, Pushdown::Always},
        {"favoriteDate == %@", {Date::fromReferenceDate(100)}, Pushdown::Always},
        {"favoriteDate > %d", {5}, Pushdown::Always},
        {"fileBytes >= %f", {1.5}, Pushdown::Always},
        {"payload == %@", {Data::fromString("ab")}, Pushdown::Always},
        {"payload != %@", {Data::fromString("ab")}, Pushdown::Always},
        {"backendId == 1 OR title == 'елки'", {}, Pushdown::Always},
        {"TRUEPREDICATE", {}, Pushdown::Always},
        {"FALSEPREDICATE AND backendId == 1", {}, Pushdown::Always},
        {"title CONTAINS[cd] %@", {"ЕЛК"}, Pushdown::WithFunctions},
        {"title CONTAINS[c] %@", {"ЁЛК"}, Pushdown::WithFunctions},
        {"title CONTAINS[cd] %@", {"мои"}, Pushdown::WithFunctions},
        {"title CONTAINS %@", {"'); DROP TABLE t0; --"}, Pushdown::WithFunctions},
        {"(active == 1) AND (type == %d) AND (title CONTAINS[cd] %@)", {1, "ё"}, Pushdown::WithFunctions},
        {"title BEGINSWITH %@", {"Ёлки"}, Pushdown::WithFunctions},
        {"title ENDSWITH[d] %@", {"туманё"}, Pushdown::WithFunctions},
        {"title ENDSWITH[cd] %@", {"тумане"}, Pushdown::WithFunctions},
        {"title LIKE[cd] %@", {"*ки*"}, Pushdown::WithFunctions},
        {"title ==[cd] %@", {"ЕЛКИ"}, Pushdown::WithFunctions},
        {"title IN[c] %@", {Value(Array{"ЕЛКИ", "мой СОСЕД"})}, Pushdown::WithFunctions},
        {"year < %@", {"2000"}, Pushdown::WithFunctions},
        {"rating CONTAINS %@", {"8"}, Pushdown::Always},
        {"ANY categories.backendId == %d", {3}, Pushdown::Never},
        {"season.number == 1", {}, Pushdown::Never},
        {"SELF == %@", {Value(1)}, Pushdown::Never},
        {"rating == %@", {Value(Foundation::Decimal(8))}, Pushdown::Never},
        {"(backendId == 1) AND (ANY categories.backendId == 3)", {}, Pushdown::Never},
    };
    for (const PushdownCase& c : cases) {
        Predicate p = Predicate::predicateWithFormatArgumentArray(c.format, c.arguments);
        std::set<int64_t> expected = selectInMemory(p);
        for (bool functions : {false, true}) {
            std::optional<SQLFragment> where = p.toSQL(resolve, functions);
            bool pushable =
                c.pushdown == Pushdown::Always || (c.pushdown == Pushdown::WithFunctions && functions);
            ASSERT_EQ(where.has_value(), pushable) << c.format << (functions ? " with functions" : "");
            if (where) {
                EXPECT_EQ(selectSQL(*where), expected) << c.format << " -> " << where->text;
                for (const Value& a : c.arguments) {
                    if (a.isString() && a.string().size() > 1) {
                        EXPECT_EQ(where->text.find(a.string()), std::string::npos) << where->text;
                    }
                }
            }
        }
    }
    // The table survived the text that looks like SQL.
    EXPECT_EQ(selectSQL(*Predicate().toSQL(resolve)).size(), records().size());
}

// SQLite's parser takes only so much nesting (48 NOTs are too many): a predicate nested too deep
// for it is left to memory, and one within it selects in SQL what memory selects.
TEST_F(PredicateSQL, PredicatesTooDeepForSQLiteAreLeftToMemory)
{
    // Each shape nests `levels` times around its innermost comparison.
    struct Shape {
        const char* name;
        const char* open;
        const char* inner;
    };
    const Shape shapes[] = {
        {"negations", "NOT (", "rating > 5"},
        {"conjunctions", "rating > 1 AND (", "title CONTAINS[cd] 'е'"},
        {"disjunctions with lists", "backendId IN {1, 2, nil} OR (rating <= 8 AND ", "year == '2010'"},
    };
    for (const Shape& shape : shapes) {
        for (size_t levels : {1, 8, 9, 16, 17, 24, 48}) {
            SCOPED_TRACE(std::string(shape.name) + " " + std::to_string(levels));
            Predicate p = Predicate::predicateWithFormat(nestedFormat(shape.open, shape.inner, ")", levels));
            std::optional<SQLFragment> where = p.toSQL(resolve, true);
            if (levels <= 8) {
                EXPECT_TRUE(where) << "shallow predicates still go to SQL";
            }
            if (where) {
                EXPECT_EQ(selectSQL(*where), selectInMemory(p));
            }
            auto split = p.splitForSQL(resolve, true);
            std::set<int64_t> combined;
            Array rows = records();
            for (int64_t id : split.where ? selectSQL(*split.where) : selectInMemory(Predicate()))
                if (!split.remainder || split.remainder->evaluateWithObject(rows[size_t(id)]))
                    combined.insert(id);
            EXPECT_EQ(combined, selectInMemory(p));
        }
    }
}

TEST_F(PredicateSQL, ConjunctionsSplitIntoSQLAndARemainderForMemory)
{
    Predicate p = Predicate::andPredicateWithSubpredicates(
        {Predicate::predicateWithFormat("(active == 1) AND (type == %d)", 1),
         Predicate::predicateWithFormat("(ANY categories.backendId == %d)", 3),
         Predicate::predicateWithFormat("(title CONTAINS[cd] %@)", "елки")});

    auto withoutFunctions = p.splitForSQL(resolve, false);
    ASSERT_TRUE(withoutFunctions.where && withoutFunctions.remainder);
    EXPECT_EQ(withoutFunctions.remainder->predicateFormat(),
              "ANY categories.backendId == 3 AND title CONTAINS[cd] \"елки\"");
    auto withFunctions = p.splitForSQL(resolve, true);
    ASSERT_TRUE(withFunctions.where && withFunctions.remainder);
    EXPECT_EQ(withFunctions.remainder->predicateFormat(), "ANY categories.backendId == 3");

    for (const auto& split : {withoutFunctions, withFunctions}) {
        Array rows = records();
        std::set<int64_t> combined;
        for (int64_t id : selectSQL(*split.where))
            if (split.remainder->evaluateWithObject(rows[size_t(id)]))
                combined.insert(id);
        EXPECT_EQ(combined, selectInMemory(p));
        EXPECT_EQ(combined, (std::set<int64_t>{0}));
    }

    auto whole = Predicate::predicateWithFormat("backendId == 1").splitForSQL(resolve);
    EXPECT_TRUE(whole.where && !whole.remainder);
    auto none = Predicate::predicateWithFormat("ANY categories.backendId == 3").splitForSQL(resolve);
    EXPECT_TRUE(!none.where && none.remainder);
}

} // namespace
