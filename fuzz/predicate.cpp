// Predicates parsed from any format text (with a fixed list of arguments for its %@ %d %K ...),
// evaluated both ways over a small fixed store: the rows its SQL form selects from an SQLite
// table (with and without the string functions, and split into SQL and a remainder) must be
// the rows that evaluation in memory selects from the same records.
#include "fuzz/FuzzSupport.h"

#include "platform/coredata/Predicate.h"
#include "platform/coredata/SQLiteConnection.h"
#include "platform/foundation/Exception.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>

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
    {"title", SQLStorageKind::Text},         {"rating", SQLStorageKind::Real},
    {"inFavorite", SQLStorageKind::Boolean}, {"added", SQLStorageKind::Date},
    {"payload", SQLStorageKind::Binary},
};

std::optional<SQLColumn> resolve(std::string_view key)
{
    auto it = s_columns.find(key);
    if (it == s_columns.end())
        return std::nullopt;
    return SQLColumn{"\"t0\".\"Z" + it->first + "\"", it->second};
}

// Missing values, texts that fold alike ("Ёлки", "елки"), empty texts, numbers at the edges.
const Array& records()
{
    static const Array s_records = {
        Dictionary{{"backendId", 1},
                   {"type", 1},
                   {"title", "Ёлки-палки"},
                   {"rating", 8.5},
                   {"inFavorite", true},
                   {"added", Date::fromReferenceDate(500)},
                   {"payload", Data::fromString("ab")},
                   {"categories", Array{Dictionary{{"backendId", 3}}, Dictionary{{"backendId", 4}}}}},
        Dictionary{{"backendId", 2},
                   {"type", 0},
                   {"title", "елки"},
                   {"rating", -1.0},
                   {"inFavorite", false},
                   {"added", Date::fromReferenceDate(-100.5)}},
        Dictionary{{"backendId", INT64_MAX}, {"type", -1}, {"title", ""}, {"rating", 0.0}},
        Dictionary{{"backendId", 4}, {"title", "МОЙ сосед Тоторо"}, {"payload", Data()}},
        Dictionary{{"backendId", 5}, {"type", 1}, {"title", "x'); DROP TABLE t0; --"}, {"rating", 1e300}},
        Dictionary{{"backendId", -6}},
    };
    return s_records;
}

// For %@ %d %f %K ... in order.
const Array& arguments()
{
    static const Array s_arguments = {
        Value("title"),
        Value(3),
        Value("ёлки"),
        Value(2.5),
        Value(true),
        Value(Date::fromReferenceDate(100)),
        Value(Data::fromString("ab")),
        Value(),
        Value(Array{Value(1), Value(3)}),
        Value("backendId"),
        Value("ЕЛ*"),
        Value(Array{Value("елки"), Value("")}),
    };
    return s_arguments;
}

class Store {
public:
    Store()
    {
        Foundation::ErrorPtr error;
        m_connection = CoreData::SQLiteConnection::open(":memory:", true, &error);
        if (!m_connection)
            Fuzz::fail("no in-memory store", error ? error->localizedDescription() : "");
        std::string columns = "Z_PK INTEGER PRIMARY KEY";
        std::string places = "?";
        for (const auto& column : s_columns) {
            columns += ", Z" + column.first;
            places += ", ?";
        }
        m_connection->exec("CREATE TABLE t0 (" + columns + ")");
        for (size_t row = 0; row < records().size(); ++row) {
            CoreData::SQLiteConnection::Statement* insert =
                m_connection->prepare("INSERT INTO t0 VALUES (" + places + ")");
            insert->bindInteger(1, int64_t(row));
            int index = 2;
            for (const auto& column : s_columns)
                insert->bind(index++, records()[row][column.first]);
            if (insert->step() || !insert->ok())
                Fuzz::fail("the store refused a record", m_connection->lastError()->localizedDescription());
        }
    }

    // The rows the fragment selects.
    std::set<int64_t> select(const SQLFragment& where)
    {
        std::string sql = "SELECT Z_PK FROM t0 WHERE " + where.text;
        Foundation::ErrorPtr error;
        CoreData::SQLiteConnection::Statement* select = m_connection->prepare(sql, &error);
        if (!select)
            Fuzz::fail("SQLite refused the predicate's SQL",
                       (error ? error->localizedDescription() : "") + "\n" + sql);
        if (size_t(std::count(sql.begin(), sql.end(), '?')) != where.bindings.size())
            Fuzz::fail("the SQL form's placeholders and bindings differ in number", sql);
        for (size_t i = 0; i < where.bindings.size(); ++i)
            select->bind(int(i + 1), where.bindings[i]);
        std::set<int64_t> rows;
        while (select->step())
            rows.insert(select->integer(0));
        if (!select->ok())
            Fuzz::fail("the predicate's SQL failed to run",
                       m_connection->lastError()->localizedDescription() + "\n" + sql);
        return rows;
    }

private:
    std::unique_ptr<CoreData::SQLiteConnection> m_connection;
};

std::set<int64_t> selectInMemory(const Predicate& predicate)
{
    std::set<int64_t> rows;
    for (size_t row = 0; row < records().size(); ++row)
        if (predicate.evaluateWithObject(records()[row]))
            rows.insert(int64_t(row));
    return rows;
}

std::string describe(const std::set<int64_t>& rows)
{
    std::string text = "{";
    for (int64_t row : rows)
        text += " " + std::to_string(row);
    return text + " }";
}

void expectSameRows(const std::set<int64_t>& inMemory, const std::set<int64_t>& inSQL,
                    const Predicate& predicate, const std::string& sql, const char* what)
{
    if (inMemory != inSQL)
        Fuzz::fail(what, predicate.predicateFormat() + "\nin memory: " + describe(inMemory) +
                             "\nin SQL: " + describe(inSQL) + "\n" + sql);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view format(reinterpret_cast<const char*>(data), size);
    std::optional<Predicate> predicate;
    try {
        predicate = Predicate::predicateWithFormatArgumentArray(format, arguments());
    } catch (const Foundation::Exception& e) {
        if (e.name() != Foundation::InvalidArgumentException)
            Fuzz::fail("the parser raised something else than an invalid argument", e.name());
        return 0;
    }
    predicate->predicateFormat();
    static Store s_store;
    std::set<int64_t> inMemory = selectInMemory(*predicate);
    for (bool withFunctions : {false, true}) {
        if (std::optional<SQLFragment> where = predicate->toSQL(resolve, withFunctions))
            expectSameRows(inMemory, s_store.select(*where), *predicate, where->text,
                           "SQL selects other rows than memory");
        CoreData::SQLPushdown split = predicate->splitForSQL(resolve, withFunctions);
        if (!split.where)
            continue;
        std::set<int64_t> rows;
        for (int64_t row : s_store.select(*split.where))
            if (!split.remainder || split.remainder->evaluateWithObject(records()[size_t(row)]))
                rows.insert(row);
        expectSameRows(inMemory, rows, *predicate, split.where->text,
                       "SQL and the remainder select other rows than memory");
    }
    return 0;
}
