#include "platform/coredata/detail/SlotMatcher.h"

namespace CoreData {

SlotMatcher::SlotMatcher(const EntityDescription& entity, const Predicate& predicate)
{
    m_usable = collect(entity, PredicateAccess::node(predicate));
}

SlotMatcher::SlotMatcher(const std::vector<EqualityTerm>& terms) : m_usable(true)
{
    for (const EqualityTerm& t : terms)
        m_terms.push_back({t.slot, Predicate::Operator::EqualTo, 0, t.constant});
}

bool SlotMatcher::collect(const EntityDescription& entity, const Predicate::Node& node)
{
    using Kind = Predicate::Node::Kind;
    if (node.kind == Kind::And) {
        for (const auto& child : node.children)
            if (!collect(entity, PredicateAccess::node(child)))
                return false;
        return true;
    }
    if (node.kind != Kind::Comparison || node.modifier != Predicate::Modifier::Direct ||
        node.lhs.kind != PredicateExpression::Kind::KeyPath ||
        node.rhs.kind != PredicateExpression::Kind::Constant)
        return false;
    const EntityDescription::Property* p = entity.propertyNamed(node.lhs.keyPath);
    if (!p || !p->isAttribute())
        return false;
    m_terms.push_back({p->slot, node.op, node.options, &node.rhs.constant});
    return true;
}

} // namespace CoreData
