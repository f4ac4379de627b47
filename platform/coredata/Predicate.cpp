#include "platform/coredata/Predicate.h"

#include "platform/coredata/KeyValueCoding.h"
#include "platform/coredata/detail/PredicateNode.h"
#include "platform/coredata/detail/ValueOrdering.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"

#include <algorithm>

namespace CoreData {

using Foundation::Value;
using Kind = Predicate::Node::Kind;
using Operator = Predicate::Operator;

namespace {

unsigned stringOptions(unsigned options)
{
    unsigned out = 0;
    if (options & Predicate::CaseInsensitive)
        out |= Foundation::CaseInsensitiveSearch;
    if (options & Predicate::DiacriticInsensitive)
        out |= Foundation::DiacriticInsensitiveSearch;
    return out;
}

bool equalValues(const Value& a, const Value& b, unsigned options)
{
    if (options && a.isString() && b.isString())
        return Foundation::compare(a.string(), b.string(), stringOptions(options)) ==
               Foundation::ComparisonResult::Same;
    return a == b;
}

// Nothing when the two cannot be ordered (null, different kinds, NaN): such comparisons are false.
std::optional<int> orderValues(const Value& a, const Value& b, unsigned options)
{
    if (a.isNumber() && b.isNumber())
        return detail::compareNumbers(a, b);
    if (a.isString() && b.isString())
        return int(Foundation::compare(a.string(), b.string(), stringOptions(options)));
    if (a.isDate() && b.isDate())
        return a.date() < b.date() ? -1 : b.date() < a.date() ? 1 : 0;
    return std::nullopt;
}

// LIKE over code points: '*' any run, '?' one character, '\' takes the next character literally.
bool likeMatch(std::u32string_view text, std::u32string_view pattern)
{
    size_t t = 0, p = 0;
    size_t starP = std::u32string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starT = t;
            continue;
        }
        if (p < pattern.size()) {
            char32_t want = pattern[p];
            size_t width = 1;
            bool literal = false;
            if (want == U'\\' && p + 1 < pattern.size()) {
                want = pattern[p + 1];
                width = 2;
                literal = true;
            }
            if ((!literal && want == U'?') || want == text[t]) {
                p += width;
                ++t;
                continue;
            }
        }
        if (starP == std::u32string_view::npos)
            return false;
        p = starP + 1;
        t = ++starT;
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

std::u32string codePoints(std::string_view utf8)
{
    std::u16string units = Foundation::toUTF16(utf8);
    std::u32string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        out.push_back(c);
    }
    return out;
}

bool like(const std::string& text, const std::string& pattern, unsigned options)
{
    // Literal folding keeps composed characters whole, so '?' stands for one character; without
    // diacritics the marks are gone and the base letters remain.
    unsigned fold = stringOptions(options) | Foundation::LiteralSearch;
    return likeMatch(codePoints(Foundation::foldString(text, fold)),
                     codePoints(Foundation::foldString(pattern, fold)));
}

bool memberOf(const Value& element, const Value& collection, unsigned options)
{
    if (collection.isArray())
        return std::any_of(collection.array().begin(), collection.array().end(),
                           [&](const Value& v) { return equalValues(element, v, options); });
    if (collection.isDictionary())
        return std::any_of(collection.dictionary().begin(), collection.dictionary().end(),
                           [&](const auto& entry) { return equalValues(element, entry.second, options); });
    return false;
}

Value evaluateExpression(const PredicateExpression& e, const Value& object)
{
    switch (e.kind) {
    case PredicateExpression::Kind::Constant:
        return e.constant;
    case PredicateExpression::Kind::KeyPath:
        return valueForKeyPath(object, e.keyPath);
    case PredicateExpression::Kind::Self:
        return object;
    case PredicateExpression::Kind::Aggregate: {
        Foundation::Array values;
        values.reserve(e.elements.size());
        for (const auto& element : e.elements)
            values.push_back(evaluateExpression(element, object));
        return Value(std::move(values));
    }
    }
    return {};
}

bool evaluateNode(const Predicate::Node& node, const Value& object)
{
    switch (node.kind) {
    case Kind::True:
        return true;
    case Kind::False:
        return false;
    case Kind::And:
        return std::all_of(node.children.begin(), node.children.end(),
                           [&](const Predicate& p) { return p.evaluateWithObject(object); });
    case Kind::Or:
        return std::any_of(node.children.begin(), node.children.end(),
                           [&](const Predicate& p) { return p.evaluateWithObject(object); });
    case Kind::Not:
        return !node.children.front().evaluateWithObject(object);
    case Kind::Comparison:
        break;
    }
    Value lhs = evaluateExpression(node.lhs, object);
    Value rhs = evaluateExpression(node.rhs, object);
    if (node.modifier == Predicate::Modifier::Direct)
        return detail::compareValues(node.op, node.options, lhs, rhs);
    // ANY / ALL over the left side's elements; a single value counts as a collection of one.
    Foundation::Array single;
    const Foundation::Array* elements = &single;
    if (lhs.isArray())
        elements = &lhs.array();
    else if (lhs.isDictionary())
        single = lhs.dictionary().values();
    else if (!lhs.isNull())
        single.push_back(lhs);
    auto test = [&](const Value& element) {
        return detail::compareValues(node.op, node.options, element, rhs);
    };
    if (node.modifier == Predicate::Modifier::Any)
        return std::any_of(elements->begin(), elements->end(), test);
    return std::all_of(elements->begin(), elements->end(), test);
}

// ---- predicateFormat

std::string constantFormat(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null:
        return "nil";
    case Value::Type::String:
        return Foundation::quoted(v.string());
    case Value::Type::Date:
        return Foundation::format("CAST(%f, \"NSDate\")", v.date().timeIntervalSinceReferenceDate());
    case Value::Type::Array: {
        std::string out = "{";
        for (size_t i = 0; i < v.array().size(); ++i)
            out += (i ? ", " : "") + constantFormat(v.array()[i]);
        return out + "}";
    }
    default:
        return v.description();
    }
}

std::string expressionFormat(const PredicateExpression& e)
{
    switch (e.kind) {
    case PredicateExpression::Kind::Constant:
        return constantFormat(e.constant);
    case PredicateExpression::Kind::KeyPath:
        return e.keyPath;
    case PredicateExpression::Kind::Self:
        return "SELF";
    case PredicateExpression::Kind::Aggregate: {
        std::string out = "{";
        for (size_t i = 0; i < e.elements.size(); ++i)
            out += (i ? ", " : "") + expressionFormat(e.elements[i]);
        return out + "}";
    }
    }
    return {};
}

std::string_view operatorFormat(Operator op)
{
    switch (op) {
    case Operator::LessThan:
        return "<";
    case Operator::LessThanOrEqualTo:
        return "<=";
    case Operator::GreaterThan:
        return ">";
    case Operator::GreaterThanOrEqualTo:
        return ">=";
    case Operator::EqualTo:
        return "==";
    case Operator::NotEqualTo:
        return "!=";
    case Operator::Like:
        return "LIKE";
    case Operator::BeginsWith:
        return "BEGINSWITH";
    case Operator::EndsWith:
        return "ENDSWITH";
    case Operator::In:
        return "IN";
    case Operator::Contains:
        return "CONTAINS";
    case Operator::Between:
        return "BETWEEN";
    }
    return {};
}

std::string childFormat(const Predicate& child)
{
    Kind kind = PredicateAccess::node(child).kind;
    std::string text = child.predicateFormat();
    return kind == Kind::And || kind == Kind::Or ? "(" + text + ")" : text;
}

Predicate makeCompound(Kind kind, std::vector<Predicate> children)
{
    Predicate::Node node;
    node.kind = kind;
    node.children = std::move(children);
    return PredicateAccess::make(std::move(node));
}

} // namespace

namespace detail {

std::optional<unsigned> stringSearchOptions(Operator op, unsigned options)
{
    switch (op) {
    case Operator::Contains:
        return stringOptions(options);
    case Operator::BeginsWith:
        return stringOptions(options) | Foundation::AnchoredSearch;
    case Operator::EndsWith:
        return stringOptions(options) | Foundation::AnchoredSearch | Foundation::BackwardsSearch;
    default:
        return std::nullopt;
    }
}

bool compareValues(Operator op, unsigned options, const Value& lhs, const Value& rhs)
{
    switch (op) {
    case Operator::EqualTo:
        return equalValues(lhs, rhs, options);
    case Operator::NotEqualTo:
        return !equalValues(lhs, rhs, options);
    case Operator::LessThan:
    case Operator::LessThanOrEqualTo:
    case Operator::GreaterThan:
    case Operator::GreaterThanOrEqualTo: {
        std::optional<int> order = orderValues(lhs, rhs, options);
        if (!order)
            return false;
        return op == Operator::LessThan            ? *order < 0
               : op == Operator::LessThanOrEqualTo ? *order <= 0
               : op == Operator::GreaterThan       ? *order > 0
                                                   : *order >= 0;
    }
    case Operator::Like:
        return lhs.isString() && rhs.isString() && like(lhs.string(), rhs.string(), options);
    case Operator::BeginsWith:
        return lhs.isString() && rhs.isString() &&
               Foundation::rangeOfString(lhs.string(), rhs.string(),
                                         stringOptions(options) | Foundation::AnchoredSearch)
                   .found();
    case Operator::EndsWith:
        return lhs.isString() && rhs.isString() &&
               Foundation::rangeOfString(lhs.string(), rhs.string(),
                                         stringOptions(options) | Foundation::AnchoredSearch |
                                             Foundation::BackwardsSearch)
                   .found();
    case Operator::Contains:
        if (lhs.isString() && rhs.isString())
            return Foundation::containsString(lhs.string(), rhs.string(), stringOptions(options));
        return memberOf(rhs, lhs, options);
    case Operator::In:
        if (lhs.isString() && rhs.isString())
            return Foundation::containsString(rhs.string(), lhs.string(), stringOptions(options));
        return memberOf(lhs, rhs, options);
    case Operator::Between: {
        if (!rhs.isArray() || rhs.count() != 2)
            return false;
        std::optional<int> low = orderValues(lhs, rhs.at(0), options);
        std::optional<int> high = orderValues(lhs, rhs.at(1), options);
        return low && high && *low >= 0 && *high <= 0;
    }
    }
    return false;
}

} // namespace detail

Predicate::Predicate() : Predicate(predicateWithValue(true)) {}

Predicate Predicate::predicateWithValue(bool value)
{
    static const Predicate yes = [] {
        Node node;
        node.kind = Kind::True;
        return PredicateAccess::make(std::move(node));
    }();
    static const Predicate no = [] {
        Node node;
        node.kind = Kind::False;
        return PredicateAccess::make(std::move(node));
    }();
    return value ? yes : no;
}

Predicate Predicate::andPredicateWithSubpredicates(std::vector<Predicate> subpredicates)
{
    return makeCompound(Kind::And, std::move(subpredicates));
}

Predicate Predicate::orPredicateWithSubpredicates(std::vector<Predicate> subpredicates)
{
    return makeCompound(Kind::Or, std::move(subpredicates));
}

Predicate Predicate::notPredicateWithSubpredicate(const Predicate& subpredicate)
{
    return makeCompound(Kind::Not, {subpredicate});
}

Predicate Predicate::comparison(std::string keyPath, Operator op, Value value, unsigned options,
                                Modifier modifier)
{
    Node node;
    node.kind = Kind::Comparison;
    node.lhs = PredicateExpression::makeKeyPath(std::move(keyPath));
    node.rhs = PredicateExpression::makeConstant(std::move(value));
    node.op = op;
    node.options = options;
    node.modifier = modifier;
    return PredicateAccess::make(std::move(node));
}

bool Predicate::evaluateWithObject(const Value& object) const
{
    return evaluateNode(*m_node, object);
}

std::string Predicate::predicateFormat() const
{
    const Node& node = *m_node;
    switch (node.kind) {
    case Kind::True:
        return "TRUEPREDICATE";
    case Kind::False:
        return "FALSEPREDICATE";
    case Kind::And:
    case Kind::Or: {
        // An empty conjunction is true and an empty disjunction false, as they evaluate.
        if (node.children.empty())
            return node.kind == Kind::And ? "TRUEPREDICATE" : "FALSEPREDICATE";
        std::string out;
        for (size_t i = 0; i < node.children.size(); ++i)
            out += (i ? (node.kind == Kind::And ? " AND " : " OR ") : "") + childFormat(node.children[i]);
        return out;
    }
    case Kind::Not:
        return "NOT " + childFormat(node.children.front());
    case Kind::Comparison:
        break;
    }
    std::string out;
    if (node.modifier == Modifier::Any)
        out = "ANY ";
    else if (node.modifier == Modifier::All)
        out = "ALL ";
    out += expressionFormat(node.lhs);
    out += ' ';
    out += operatorFormat(node.op);
    if (node.options) {
        out += '[';
        if (node.options & CaseInsensitive)
            out += 'c';
        if (node.options & DiacriticInsensitive)
            out += 'd';
        out += ']';
    }
    return out + " " + expressionFormat(node.rhs);
}

Foundation::Array filteredArray(const Foundation::Array& array, const Predicate& predicate)
{
    Foundation::Array out;
    for (const Value& element : array)
        if (predicate.evaluateWithObject(element))
            out.push_back(element);
    return out;
}

} // namespace CoreData
