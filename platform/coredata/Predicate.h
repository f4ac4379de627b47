// A filter condition, as the platform's predicates are: parsed from a format text with arguments
// ("(backendId == %d) AND (type == %d)", "title CONTAINS[cd] %@", "ANY categories.backendId == %d")
// or built in code (and/or/not of subpredicates), then evaluated against objects in memory or,
// when simple enough, translated into a WHERE clause for the store.
//
// Format texts: comparisons == = != <> < > <= =< >= => with key paths (dotted, through to-one
// and to-many relationships), SELF, constants ('text', "text", numbers, YES NO TRUE FALSE, nil
// NULL, {collections}) and arguments (%@ any value, %K a key path, %d %i %ld %li %lld %u %lu
// integers, %f %lf reals); string operators LIKE (* and ?), BEGINSWITH, ENDSWITH, CONTAINS, IN,
// BETWEEN with the [c] [d] [cd] modifiers (Unicode case and diacritic folding: "ё" matches "е");
// ANY/SOME/ALL/NONE before a to-many key path; AND && OR || NOT ! and parentheses;
// TRUEPREDICATE/FALSEPREDICATE. Keywords are case-insensitive; "#" before a key escapes a
// keyword. A text that does not parse raises NSInvalidArgumentException, as the platform does,
// and so does one that nests NOT, parentheses and braces more than 100 levels deep; evaluation
// never raises (values that cannot be compared do not match).
//
// A Predicate is an immutable value; copies share their parsed form.
#pragma once

#include "platform/coredata/SQLFragment.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace CoreData {

struct SQLPushdown;

class Predicate {
public:
    enum class Operator {
        LessThan,
        LessThanOrEqualTo,
        GreaterThan,
        GreaterThanOrEqualTo,
        EqualTo,
        NotEqualTo,
        Like,
        BeginsWith,
        EndsWith,
        In,
        Contains,
        Between,
    };
    // ANY (also written SOME) and ALL apply the comparison to each element of the left side's
    // collection; NONE is parsed as NOT ANY.
    enum class Modifier { Direct, Any, All };
    enum ComparisonOptions : unsigned { CaseInsensitive = 1, DiacriticInsensitive = 2 };

    // TRUEPREDICATE.
    Predicate();

    template <class... Args>
    static Predicate predicateWithFormat(std::string_view format, const Args&... args)
    {
        return predicateWithFormatArgumentArray(format, Foundation::Array{Foundation::Value(args)...});
    }
    static Predicate predicateWithFormatArgumentArray(std::string_view format,
                                                      const Foundation::Array& arguments);
    static Predicate predicateWithValue(bool value);
    static Predicate andPredicateWithSubpredicates(std::vector<Predicate> subpredicates);
    static Predicate orPredicateWithSubpredicates(std::vector<Predicate> subpredicates);
    static Predicate notPredicateWithSubpredicate(const Predicate& subpredicate);
    // keyPath <op> value, as "%K <op> %@" would parse.
    static Predicate comparison(std::string keyPath, Operator op, Foundation::Value value,
                                unsigned options = 0, Modifier modifier = Modifier::Direct);

    // The object is a dictionary (keys looked up), an object reference (read through
    // KeyValueCoding or the runtime's property tables) or a plain value (for SELF).
    bool evaluateWithObject(const Foundation::Value& object) const;

    // The platform's normalised text: `title CONTAINS[cd] "abc"`, `backendId == 5 AND type == 1`.
    std::string predicateFormat() const;

    // The WHERE-clause fragment equivalent to evaluateWithObject for every row, or nothing when
    // some part cannot be said exactly in SQL (relationships, ANY/ALL, key paths the resolver does
    // not know, constants whose comparison SQLite would coerce) or the whole nests more AND, OR
    // and NOT than SQLite's parser takes. String matching (LIKE,
    // BEGINSWITH, ENDSWITH, CONTAINS, [c]/[d] equality, string ordering) translates only when
    // the connection has the predicate functions (registerSQLFunctions) and the caller says so.
    std::optional<SQLFragment> toSQL(const SQLColumnResolver& resolve, bool withSQLFunctions = false) const;
    // Splits a conjunction into the subpredicates that translate and the rest, so the store can
    // narrow the rows in SQL and test only those in memory.
    SQLPushdown splitForSQL(const SQLColumnResolver& resolve, bool withSQLFunctions = false) const;
    // Registers on a connection the functions toSQL uses for string matching; they run the same
    // comparison code as evaluateWithObject, so both give the same answers.
    static bool registerSQLFunctions(sqlite3* db);

    struct Node;

private:
    friend struct PredicateAccess;
    explicit Predicate(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}

    std::shared_ptr<const Node> m_node;
};

struct SQLPushdown {
    // Nothing when no part translates.
    std::optional<SQLFragment> where;
    // What the rows selected by `where` must still satisfy in memory; nothing when SQL decides.
    std::optional<Predicate> remainder;
};

// The elements of the array that match the predicate, in their order.
Foundation::Array filteredArray(const Foundation::Array& array, const Predicate& predicate);

} // namespace CoreData
