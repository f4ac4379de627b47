// Internal to the Core Data stand-in: a predicate made of "attribute <op> constant"
// comparisons joined by AND, read straight from the rows' value slots (what evaluating it
// through key-value coding reads), so testing the many pending candidates of an import costs
// no lookups by name. A predicate of another shape leaves the matcher unusable.
#pragma once

#include "platform/coredata/detail/FetchPlan.h"
#include "platform/coredata/detail/PredicateNode.h"

#include <vector>

namespace CoreData {

class SlotMatcher {
public:
    SlotMatcher(const EntityDescription& entity, const Predicate& predicate);
    explicit SlotMatcher(const std::vector<EqualityTerm>& terms);

    bool usable() const { return m_usable; }
    bool matches(const RowState& row) const
    {
        const auto& values = row.m_values;
        for (const Term& t : m_terms)
            if (!detail::compareValues(t.op, t.options, values[t.slot], *t.constant))
                return false;
        return true;
    }

private:
    struct Term {
        size_t slot;
        Predicate::Operator op;
        unsigned options;
        const Foundation::Value* constant;
    };

    bool collect(const EntityDescription& entity, const Predicate::Node& node);

    std::vector<Term> m_terms;
    bool m_usable = false;
};

} // namespace CoreData
