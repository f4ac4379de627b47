// Internal to the Core Data stand-in: the parsed form of a predicate that the parser builds and
// the evaluator, the format printer and the SQL translator walk, and the one comparison routine
// that memory and SQL evaluation share.
#pragma once

#include "platform/coredata/Predicate.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace CoreData {

struct PredicateExpression {
    enum class Kind { Constant, KeyPath, Self, Aggregate };
    Kind kind = Kind::Constant;
    Foundation::Value constant;
    // The format argument the constant came from (-1: written in the format), so a parse kept
    // for its format text can take another call's arguments.
    int argument = -1;
    std::string keyPath;
    std::vector<PredicateExpression> elements;

    static PredicateExpression makeConstant(Foundation::Value value)
    {
        PredicateExpression e;
        e.constant = std::move(value);
        return e;
    }
    static PredicateExpression makeKeyPath(std::string path)
    {
        PredicateExpression e;
        e.kind = Kind::KeyPath;
        e.keyPath = std::move(path);
        return e;
    }
};

struct Predicate::Node {
    enum class Kind { True, False, Comparison, And, Or, Not };
    Kind kind = Kind::True;

    // Comparison.
    PredicateExpression lhs;
    PredicateExpression rhs;
    Operator op = Operator::EqualTo;
    Modifier modifier = Modifier::Direct;
    unsigned options = 0;

    // And, Or (any number), Not (one).
    std::vector<Predicate> children;
    // The most AND, OR and NOT levels from this node down to a comparison (0 for a comparison).
    size_t depth = 0;
};

struct PredicateAccess {
    static Predicate make(Predicate::Node node)
    {
        node.depth = 0;
        for (const Predicate& child : node.children)
            node.depth = std::max(node.depth, child.m_node->depth + 1);
        return Predicate(std::make_shared<const Predicate::Node>(std::move(node)));
    }
    static const Predicate::Node& node(const Predicate& p) { return *p.m_node; }
};

namespace detail {

// How deep a format text may nest NOT, parentheses and braces: the parser, the evaluator and the
// printer all recurse once per level, so deeper text is refused as it is read.
inline constexpr size_t MaxFormatNesting = 100;

// The most AND, OR and NOT levels said in SQL: SQLite's parser refuses expressions nested much
// deeper (46 NOTs, or 30 ANDs each inside the next), so deeper predicates are evaluated in
// memory. A level costs SQLite's parser stack at most three places, which leaves room under its
// 100 for the comparisons and the store's own nesting (EXISTS, the AND of the pushed parts).
inline constexpr size_t MaxSQLNesting = 16;

// The comparison of two values already read, as evaluateWithObject applies it (no ANY/ALL).
bool compareValues(Predicate::Operator op, unsigned options, const Foundation::Value& lhs,
                   const Foundation::Value& rhs);
// The string search options (Foundation's) of a comparison's CONTAINS, BEGINSWITH and ENDSWITH.
// Nothing for other operators.
std::optional<unsigned> stringSearchOptions(Predicate::Operator op, unsigned options);

// The predicate's own SQL functions (registered by Predicate::registerSQLFunctions).
inline constexpr const char* SQLCompareFunction = "kelmora_predicate_compare";

} // namespace detail

} // namespace CoreData
