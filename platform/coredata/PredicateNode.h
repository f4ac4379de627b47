// Internal to the Core Data stand-in: the parsed form of a predicate that the parser builds and
// the evaluator, the format printer and the SQL translator walk, and the one comparison routine
// that memory and SQL evaluation share.
#pragma once

#include "platform/coredata/Predicate.h"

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
};

struct PredicateAccess {
    static Predicate make(Predicate::Node node)
    {
        return Predicate(std::make_shared<const Predicate::Node>(std::move(node)));
    }
    static const Predicate::Node& node(const Predicate& p) { return *p.m_node; }
};

namespace detail {

// The comparison of two values already read, as evaluateWithObject applies it (no ANY/ALL).
bool compareValues(Predicate::Operator op, unsigned options, const Foundation::Value& lhs,
                   const Foundation::Value& rhs);

// The predicate's own SQL functions (registered by Predicate::registerSQLFunctions).
inline constexpr const char* SQLCompareFunction = "kelmora_predicate_compare";

} // namespace detail

} // namespace CoreData
