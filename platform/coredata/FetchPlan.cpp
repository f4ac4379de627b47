#include "platform/coredata/detail/FetchPlan.h"

#include "platform/coredata/detail/PendingChanges.h"
#include "platform/coredata/detail/PredicateNode.h"
#include "platform/coredata/detail/SQLiteStore.h"

#include <algorithm>
#include <limits>

namespace CoreData {

using Foundation::Value;
using Property = EntityDescription::Property;

std::optional<SQLFragment> combineSQL(std::vector<SQLFragment> parts, const char* op)
{
    if (parts.empty())
        return std::nullopt;
    if (parts.size() == 1)
        return std::move(parts.front());
    SQLFragment out;
    for (auto& part : parts) {
        out.text += (out.text.empty() ? "(" : std::string(") ") + op + " (") + part.text;
        for (auto& b : part.bindings)
            out.bindings.push_back(std::move(b));
    }
    out.text += ")";
    return out;
}

namespace {

const std::vector<SortDescriptor> s_noSorts;

SQLColumnResolver resolverFor(const EntityDescription& entity, std::string alias)
{
    return [&entity, alias = std::move(alias)](std::string_view keyPath) -> std::optional<SQLColumn> {
        const Property* p = entity.propertyNamed(keyPath);
        if (!p || !p->isAttribute())
            return std::nullopt;
        return SQLColumn{SQLiteStore::column(alias, *p), storageKind(p->attribute->type)};
    };
}

bool numericEqualityTerm(const EntityDescription& entity, const Predicate::Node& node,
                         std::vector<EqualityTerm>& terms)
{
    if (node.kind != Predicate::Node::Kind::Comparison || node.op != Predicate::Operator::EqualTo ||
        node.modifier != Predicate::Modifier::Direct || node.options != 0 ||
        node.lhs.kind != PredicateExpression::Kind::KeyPath ||
        node.rhs.kind != PredicateExpression::Kind::Constant)
        return false;
    const Property* p = entity.propertyNamed(node.lhs.keyPath);
    if (!p || !p->isAttribute())
        return false;
    SQLStorageKind kind = storageKind(p->attribute->type);
    if (kind != SQLStorageKind::Integer && kind != SQLStorageKind::Boolean && kind != SQLStorageKind::Real)
        return false;
    // Constants whose storage form is the integer itself; the rest take the general translation.
    const Value& constant = node.rhs.constant;
    if (!constant.isNumber() || constant.isDecimal() || constant.isReal())
        return false;
    if (constant.isUnsignedInteger() &&
        constant.unsignedLongLongValue() > uint64_t(std::numeric_limits<int64_t>::max()))
        return false;
    terms.push_back({p->slot, &constant});
    return true;
}

// One numeric equality, or a conjunction of them (not nested).
bool numericEqualityTerms(const EntityDescription& entity, const Predicate::Node& node,
                          std::vector<EqualityTerm>& terms)
{
    if (node.kind != Predicate::Node::Kind::And)
        return numericEqualityTerm(entity, node, terms);
    if (node.children.empty())
        return false;
    for (const auto& child : node.children)
        if (!numericEqualityTerm(entity, PredicateAccess::node(child), terms))
            return false;
    return true;
}

// Splits a predicate into what SQL says exactly and what must be evaluated on objects.
class Planner {
public:
    Planner(const EntityDescription& entity, const SQLiteStore* store,
            std::function<bool(const Property&)> linksSettled)
        : m_entity(entity), m_store(store), m_linksSettled(std::move(linksSettled))
    {
    }

    void plan(const Predicate& predicate)
    {
        // The common case, a predicate SQL says whole, in one translation.
        if (m_store && pushed.empty() && residual.empty()) {
            // Its SQL is left to the store's look-up by equal slots (see StoreRows::read).
            if (numericEqualityTerms(m_entity, PredicateAccess::node(predicate), equalityTerms)) {
                equality = std::make_pair(equalityTerms.front().slot, *equalityTerms.front().constant);
                return;
            }
            equalityTerms.clear();
            if (auto fragment = predicate.toSQL(resolverFor(m_entity, "t0"), true)) {
                noteEqualities(predicate);
                pushed.push_back(std::move(*fragment));
                return;
            }
        }
        planParts(predicate);
    }

    void planParts(const Predicate& predicate)
    {
        const auto& node = PredicateAccess::node(predicate);
        if (node.kind == Predicate::Node::Kind::And) {
            for (const auto& child : node.children)
                planParts(child);
            return;
        }
        noteEquality(node);
        noteMembership(node);
        if (auto fragment = push(predicate))
            pushed.push_back(std::move(*fragment));
        else
            residual.push_back(predicate);
    }

    std::vector<SQLFragment> pushed;
    std::vector<Predicate> residual;
    // The whole predicate when it is a conjunction of numeric equalities.
    std::vector<EqualityTerm> equalityTerms;
    // slot == constant, to find pending candidates quickly.
    std::optional<std::pair<size_t, Value>> equality;
    // slot IN constants (numbers or dates), the same for a batch of values (an import's keys).
    std::optional<std::pair<size_t, const Foundation::Array*>> membership;

private:
    void noteEqualities(const Predicate& predicate)
    {
        const auto& node = PredicateAccess::node(predicate);
        if (node.kind == Predicate::Node::Kind::And)
            for (const auto& child : node.children)
                noteEqualities(child);
        else {
            noteEquality(node);
            noteMembership(node);
        }
    }

    void noteMembership(const Predicate::Node& node)
    {
        if (membership || node.kind != Predicate::Node::Kind::Comparison ||
            node.op != Predicate::Operator::In || node.modifier != Predicate::Modifier::Direct ||
            node.options != 0 || node.lhs.kind != PredicateExpression::Kind::KeyPath ||
            node.rhs.kind != PredicateExpression::Kind::Constant || !node.rhs.constant.isArray())
            return;
        const Foundation::Array& values = node.rhs.constant.array();
        if (!std::all_of(values.begin(), values.end(),
                         [](const Value& v) { return equalityHash(v).has_value(); }))
            return;
        const Property* p = m_entity.propertyNamed(node.lhs.keyPath);
        if (p && p->isAttribute())
            membership = std::make_pair(p->slot, &values);
    }

    void noteEquality(const Predicate::Node& node)
    {
        using Kind = PredicateExpression::Kind;
        if (equality || node.kind != Predicate::Node::Kind::Comparison ||
            node.op != Predicate::Operator::EqualTo || node.modifier != Predicate::Modifier::Direct ||
            node.options != 0)
            return;
        const PredicateExpression* key = nullptr;
        const PredicateExpression* constant = nullptr;
        if (node.lhs.kind == Kind::KeyPath && node.rhs.kind == Kind::Constant)
            key = &node.lhs, constant = &node.rhs;
        else if (node.rhs.kind == Kind::KeyPath && node.lhs.kind == Kind::Constant)
            key = &node.rhs, constant = &node.lhs;
        if (!key || !equalityHash(constant->constant))
            return;
        const Property* p = m_entity.propertyNamed(key->keyPath);
        if (p && p->isAttribute())
            equality = std::make_pair(p->slot, constant->constant);
    }

    std::optional<SQLFragment> push(const Predicate& predicate)
    {
        // What is rebuilt below nests as deep as the predicate: too deep a one stays in memory.
        if (!m_store || PredicateAccess::node(predicate).depth > detail::MaxSQLNesting)
            return std::nullopt;
        if (auto fragment = predicate.toSQL(resolverFor(m_entity, "t0"), true))
            return fragment;
        const auto& node = PredicateAccess::node(predicate);
        switch (node.kind) {
        case Predicate::Node::Kind::Not: {
            auto inner = push(node.children.at(0));
            if (!inner)
                return std::nullopt;
            inner->text = "NOT (" + inner->text + ")";
            return inner;
        }
        case Predicate::Node::Kind::And:
        case Predicate::Node::Kind::Or: {
            std::vector<SQLFragment> parts;
            for (const auto& child : node.children) {
                auto part = push(child);
                if (!part)
                    return std::nullopt;
                parts.push_back(std::move(*part));
            }
            return combineSQL(std::move(parts), node.kind == Predicate::Node::Kind::And ? "AND" : "OR");
        }
        case Predicate::Node::Kind::Comparison:
            return pushAny(node);
        default:
            return std::nullopt;
        }
    }

    // "ANY relationship.attribute <op> constant" as an EXISTS over the related rows, while no
    // pending change in the chain could make the store's links or values differ.
    std::optional<SQLFragment> pushAny(const Predicate::Node& node)
    {
        if (node.modifier != Predicate::Modifier::Any || node.lhs.kind != PredicateExpression::Kind::KeyPath)
            return std::nullopt;
        const std::string& path = node.lhs.keyPath;
        auto dot = path.find('.');
        if (dot == std::string::npos)
            return std::nullopt;
        const Property* relationship = m_entity.propertyNamed(std::string_view(path).substr(0, dot));
        if (!relationship || !relationship->isToMany() || !m_linksSettled(*relationship))
            return std::nullopt;
        Predicate::Node inner = node;
        inner.modifier = Predicate::Modifier::Direct;
        inner.lhs.keyPath = path.substr(dot + 1);
        std::string alias = std::string("t") + std::to_string(++m_aliases);
        auto fragment = PredicateAccess::make(std::move(inner))
                            .toSQL(resolverFor(*relationship->destination, alias), true);
        if (!fragment)
            return std::nullopt;
        fragment->text = m_store->existsThroughToMany(*relationship, "t0", alias, fragment->text);
        return fragment;
    }

    const EntityDescription& m_entity;
    const SQLiteStore* m_store;
    std::function<bool(const Property&)> m_linksSettled;
    int m_aliases = 0;
};

bool plainAttributeSorts(const EntityDescription& entity, const std::vector<SortDescriptor>& sorts,
                         std::vector<size_t>& slots)
{
    for (const auto& sort : sorts) {
        const Property* p = entity.propertyNamed(sort.key());
        if (!p || !p->isAttribute())
            return false;
        slots.push_back(p->slot);
    }
    return true;
}

} // namespace

FetchPlan::FetchPlan(const FetchExecutor::Spec& spec, const SQLiteStore* store,
                     std::function<bool(const Property&)> linksSettled)
    : sorts(spec.sorts ? *spec.sorts : s_noSorts)
{
    const EntityDescription& entity = *spec.entity;
    Planner planner(entity, store, std::move(linksSettled));
    if (spec.predicate)
        planner.plan(*spec.predicate);
    pushed = std::move(planner.pushed);
    residual = std::move(planner.residual);
    equalityTerms = std::move(planner.equalityTerms);
    hint = !spec.equalities.empty() ? std::optional(spec.equalities.front()) : planner.equality;
    members = spec.equalities.empty() ? planner.membership : std::nullopt;

    batched = spec.mode == FetchExecutor::Spec::Mode::Objects && spec.batchSize > 0 && residual.empty();
    plainSorts = plainAttributeSorts(entity, sorts, sortSlots);
    keysOnly = (batched && plainSorts) || (spec.mode == FetchExecutor::Spec::Mode::Keys && residual.empty());
}

} // namespace CoreData
