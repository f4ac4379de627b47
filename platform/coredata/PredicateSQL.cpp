// Translation of predicates into SQL for the store. Every fragment is two-valued (0 or 1, never
// NULL), so NOT and OR keep their in-memory meaning over rows with missing values. A predicate
// nested deeper than SQLite's parser takes is not translated at all. A constant
// that memory evaluation could never find equal to a column's values (a text against an integer
// column) becomes a plain 0 or 1 rather than a comparison that SQLite's type affinity would coerce.
#include "platform/coredata/detail/PredicateNode.h"

#include "platform/foundation/StringSearch.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>

namespace CoreData {

namespace {

using Foundation::Value;
using Kind = Predicate::Node::Kind;
using Operator = Predicate::Operator;

enum class Fit { Stored, Incompatible, Untranslatable };

// The constant in its column's storage form, or why there is none.
Fit storageForm(SQLStorageKind kind, const Value& constant, Value& out)
{
    switch (kind) {
    case SQLStorageKind::Integer:
    case SQLStorageKind::Real:
    case SQLStorageKind::Boolean:
        if (!constant.isNumber())
            return Fit::Incompatible;
        if (constant.isDecimal())
            return Fit::Untranslatable;
        if (constant.isReal()) {
            double d = constant.doubleValue();
            if (std::isnan(d))
                return Fit::Untranslatable;
            out = Value(d);
            return Fit::Stored;
        }
        if (constant.isUnsignedInteger() &&
            constant.unsignedLongLongValue() > uint64_t(std::numeric_limits<int64_t>::max()))
            return Fit::Untranslatable;
        out = Value(int64_t(constant.longLongValue()));
        return Fit::Stored;
    case SQLStorageKind::Text:
        if (!constant.isString())
            return Fit::Incompatible;
        out = constant;
        return Fit::Stored;
    case SQLStorageKind::Date:
        if (!constant.isDate())
            return Fit::Incompatible;
        out = Value(constant.date().timeIntervalSinceReferenceDate());
        return Fit::Stored;
    case SQLStorageKind::Binary:
        if (!constant.isData())
            return Fit::Incompatible;
        out = constant;
        return Fit::Stored;
    }
    return Fit::Untranslatable;
}

SQLFragment literal(bool value)
{
    return {value ? "1" : "0", {}};
}

Operator mirrored(Operator op)
{
    switch (op) {
    case Operator::LessThan:
        return Operator::GreaterThan;
    case Operator::LessThanOrEqualTo:
        return Operator::GreaterThanOrEqualTo;
    case Operator::GreaterThan:
        return Operator::LessThan;
    case Operator::GreaterThanOrEqualTo:
        return Operator::LessThanOrEqualTo;
    default:
        return op;
    }
}

std::optional<Value> constantOf(const PredicateExpression& e)
{
    if (e.kind == PredicateExpression::Kind::Constant)
        return e.constant;
    if (e.kind != PredicateExpression::Kind::Aggregate)
        return std::nullopt;
    Foundation::Array values;
    for (const auto& element : e.elements) {
        if (element.kind != PredicateExpression::Kind::Constant)
            return std::nullopt;
        values.push_back(element.constant);
    }
    return Value(std::move(values));
}

class Translator {
public:
    Translator(const SQLColumnResolver& resolve, bool functions) : m_resolve(resolve), m_functions(functions)
    {
    }

    std::optional<SQLFragment> translate(const Predicate::Node& node) const
    {
        if (node.depth > detail::MaxSQLNesting)
            return std::nullopt;
        switch (node.kind) {
        case Kind::True:
            return literal(true);
        case Kind::False:
            return literal(false);
        case Kind::And:
        case Kind::Or: {
            if (node.children.empty())
                return literal(node.kind == Kind::And);
            SQLFragment out{"(", {}};
            for (size_t i = 0; i < node.children.size(); ++i) {
                auto part = translate(PredicateAccess::node(node.children[i]));
                if (!part)
                    return std::nullopt;
                if (i)
                    out.text += node.kind == Kind::And ? " AND " : " OR ";
                append(out, std::move(*part));
            }
            out.text += ")";
            return out;
        }
        case Kind::Not: {
            auto part = translate(PredicateAccess::node(node.children.front()));
            if (!part)
                return std::nullopt;
            part->text = "(NOT " + part->text + ")";
            return part;
        }
        case Kind::Comparison:
            return comparison(node);
        }
        return std::nullopt;
    }

private:
    static void append(SQLFragment& out, SQLFragment part)
    {
        out.text += part.text;
        for (Value& v : part.bindings)
            out.bindings.push_back(std::move(v));
    }

    std::optional<SQLFragment> function(Operator op, unsigned options, const SQLColumn& column,
                                        const Value& constant) const
    {
        if (!m_functions)
            return std::nullopt;
        return SQLFragment{std::string(detail::SQLCompareFunction) + "(" + std::to_string(int(op)) + ", " +
                               std::to_string(options) + ", " + column.name + ", ?)",
                           {constant}};
    }

    std::optional<SQLFragment> comparison(const Predicate::Node& node) const
    {
        if (node.modifier != Predicate::Modifier::Direct)
            return std::nullopt;
        Operator op = node.op;
        const PredicateExpression* key = &node.lhs;
        std::optional<Value> constant = constantOf(node.rhs);
        if (node.lhs.kind != PredicateExpression::Kind::KeyPath) {
            bool mirrorable = op != Operator::Like && op != Operator::BeginsWith &&
                              op != Operator::EndsWith && op != Operator::In && op != Operator::Contains &&
                              op != Operator::Between;
            if (!mirrorable || node.rhs.kind != PredicateExpression::Kind::KeyPath)
                return std::nullopt;
            key = &node.rhs;
            constant = constantOf(node.lhs);
            op = mirrored(op);
        }
        if (!constant)
            return std::nullopt;
        std::optional<SQLColumn> column = m_resolve ? m_resolve(key->keyPath) : std::nullopt;
        if (!column)
            return std::nullopt;
        return comparison(op, node.options, *column, *constant);
    }

    std::optional<SQLFragment> comparison(Operator op, unsigned options, const SQLColumn& column,
                                          const Value& constant) const
    {
        const std::string& name = column.name;
        bool text = column.kind == SQLStorageKind::Text;
        switch (op) {
        case Operator::EqualTo:
        case Operator::NotEqualTo: {
            bool negated = op == Operator::NotEqualTo;
            if (constant.isNull())
                return SQLFragment{"(" + name + (negated ? " IS NOT NULL)" : " IS NULL)"), {}};
            if (text && options && constant.isString())
                return function(op, options, column, constant);
            Value stored;
            switch (storageForm(column.kind, constant, stored)) {
            case Fit::Untranslatable:
                return std::nullopt;
            case Fit::Incompatible:
                return literal(negated);
            case Fit::Stored:
                break;
            }
            return SQLFragment{"(" + name + (negated ? " IS NOT ?)" : " IS ?)"), {stored}};
        }
        case Operator::LessThan:
        case Operator::LessThanOrEqualTo:
        case Operator::GreaterThan:
        case Operator::GreaterThanOrEqualTo: {
            if (text && constant.isString())
                return function(op, options, column, constant);
            Value stored;
            Fit fit = storageForm(column.kind, constant, stored);
            if (fit == Fit::Untranslatable)
                return std::nullopt;
            // Null, mismatched kinds and data have no order: the comparison is false.
            if (fit == Fit::Incompatible || constant.isNull() || column.kind == SQLStorageKind::Binary)
                return literal(false);
            static constexpr const char* symbols[] = {" < ", " <= ", " > ", " >= "};
            return SQLFragment{"(" + name + " IS NOT NULL AND " + name +
                                   symbols[int(op) - int(Operator::LessThan)] + "?)",
                               {stored}};
        }
        case Operator::Like:
        case Operator::BeginsWith:
        case Operator::EndsWith:
        case Operator::Contains:
            // An attribute is never a collection, so only text can match.
            if (text && constant.isString())
                return function(op, options, column, constant);
            return literal(false);
        case Operator::In:
            if (constant.isString())
                return text ? function(op, options, column, constant) : literal(false);
            if (constant.isArray())
                return membership(options, column, constant.array());
            if (constant.isDictionary())
                return membership(options, column, constant.dictionary().values());
            return literal(false);
        case Operator::Between:
            return between(column, constant);
        }
        return std::nullopt;
    }

    std::optional<SQLFragment> membership(unsigned options, const SQLColumn& column,
                                          const Foundation::Array& elements) const
    {
        bool text = column.kind == SQLStorageKind::Text;
        bool matchesNull = false;
        std::vector<Value> plain;
        std::vector<SQLFragment> folded;
        for (const Value& element : elements) {
            if (element.isNull()) {
                matchesNull = true;
                continue;
            }
            if (text && options && element.isString()) {
                auto part = function(Operator::EqualTo, options, column, element);
                if (!part)
                    return std::nullopt;
                folded.push_back(std::move(*part));
                continue;
            }
            Value stored;
            Fit fit = storageForm(column.kind, element, stored);
            if (fit == Fit::Untranslatable)
                return std::nullopt;
            if (fit == Fit::Stored)
                plain.push_back(std::move(stored));
        }
        std::vector<SQLFragment> parts;
        if (matchesNull)
            parts.push_back({"(" + column.name + " IS NULL)", {}});
        if (!plain.empty()) {
            SQLFragment in{"(" + column.name + " IS NOT NULL AND " + column.name + " IN (", {}};
            for (size_t i = 0; i < plain.size(); ++i)
                in.text += i ? ", ?" : "?";
            in.text += "))";
            in.bindings = std::move(plain);
            parts.push_back(std::move(in));
        }
        for (auto& part : folded)
            parts.push_back(std::move(part));
        if (parts.empty())
            return literal(false);
        SQLFragment out{"(", {}};
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i)
                out.text += " OR ";
            append(out, std::move(parts[i]));
        }
        out.text += ")";
        return out;
    }

    std::optional<SQLFragment> between(const SQLColumn& column, const Value& bounds) const
    {
        if (!bounds.isArray() || bounds.count() != 2)
            return literal(false);
        if (column.kind == SQLStorageKind::Text || column.kind == SQLStorageKind::Binary)
            return std::nullopt;
        Value low, high;
        if (storageForm(column.kind, bounds.at(0), low) != Fit::Stored ||
            storageForm(column.kind, bounds.at(1), high) != Fit::Stored)
            return std::nullopt;
        const std::string& name = column.name;
        return SQLFragment{"(" + name + " IS NOT NULL AND " + name + " >= ? AND " + name + " <= ?)",
                           {low, high}};
    }

    const SQLColumnResolver& m_resolve;
    bool m_functions;
};

Value fromSQLite(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Value(int64_t(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return Value(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return Value(std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                      size_t(sqlite3_value_bytes(v))));
    case SQLITE_BLOB: {
        const void* bytes = sqlite3_value_blob(v);
        return Value(Foundation::Data(bytes, bytes ? size_t(sqlite3_value_bytes(v)) : 0));
    }
    default:
        return {};
    }
}

// A text searched for in every row (CONTAINS, BEGINSWITH, ENDSWITH): folded once per run of the
// statement, kept by SQLite with the bound argument.
struct PreparedSearch {
    int op;
    unsigned options;
    Foundation::StringSearch search;
};

std::string_view textOf(sqlite3_value* v)
{
    return {reinterpret_cast<const char*>(sqlite3_value_text(v)), size_t(sqlite3_value_bytes(v))};
}

void compareFunction(sqlite3_context* context, int count, sqlite3_value** arguments)
{
    int op = count == 4 ? sqlite3_value_int(arguments[0]) : -1;
    if (op < int(Operator::LessThan) || op > int(Operator::Between)) {
        sqlite3_result_int(context, 0);
        return;
    }
    unsigned options = unsigned(sqlite3_value_int(arguments[1]));
    auto searchOptions = detail::stringSearchOptions(Operator(op), options);
    if (searchOptions && sqlite3_value_type(arguments[2]) == SQLITE_TEXT &&
        sqlite3_value_type(arguments[3]) == SQLITE_TEXT) {
        auto* prepared = static_cast<PreparedSearch*>(sqlite3_get_auxdata(context, 3));
        if (prepared && prepared->op == op && prepared->options == options) {
            sqlite3_result_int(context, prepared->search.foundIn(textOf(arguments[2])) ? 1 : 0);
            return;
        }
        auto made = std::make_unique<PreparedSearch>(
            PreparedSearch{op, options, Foundation::StringSearch(textOf(arguments[3]), *searchOptions)});
        sqlite3_result_int(context, made->search.foundIn(textOf(arguments[2])) ? 1 : 0);
        // SQLite owns it from here (and may drop it at once).
        sqlite3_set_auxdata(context, 3, made.release(), [](void* p) {
            std::unique_ptr<PreparedSearch>(static_cast<PreparedSearch*>(p));
        });
        return;
    }
    bool match =
        detail::compareValues(Operator(op), options, fromSQLite(arguments[2]), fromSQLite(arguments[3]));
    sqlite3_result_int(context, match ? 1 : 0);
}

} // namespace

std::optional<SQLFragment> Predicate::toSQL(const SQLColumnResolver& resolve, bool withSQLFunctions) const
{
    return Translator(resolve, withSQLFunctions).translate(*m_node);
}

SQLPushdown Predicate::splitForSQL(const SQLColumnResolver& resolve, bool withSQLFunctions) const
{
    Translator translator(resolve, withSQLFunctions);
    if (auto whole = translator.translate(*m_node))
        return {std::move(whole), std::nullopt};
    if (m_node->kind != Kind::And)
        return {std::nullopt, *this};
    SQLFragment where{"(", {}};
    size_t translated = 0;
    std::vector<Predicate> rest;
    for (const Predicate& child : m_node->children) {
        auto part = translator.translate(PredicateAccess::node(child));
        if (!part) {
            rest.push_back(child);
            continue;
        }
        if (translated++)
            where.text += " AND ";
        where.text += part->text;
        for (Value& v : part->bindings)
            where.bindings.push_back(std::move(v));
    }
    where.text += ")";
    std::optional<Predicate> remainder =
        rest.size() == 1 ? rest.front() : andPredicateWithSubpredicates(std::move(rest));
    if (!translated)
        return {std::nullopt, std::move(remainder)};
    return {std::move(where), std::move(remainder)};
}

bool Predicate::registerSQLFunctions(sqlite3* db)
{
    return sqlite3_create_function_v2(db, detail::SQLCompareFunction, 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                      nullptr, compareFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace CoreData
