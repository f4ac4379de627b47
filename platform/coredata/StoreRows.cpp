#include "platform/coredata/detail/StoreRows.h"

#include <array>
#include <span>

namespace CoreData {

using Foundation::Value;
using Property = EntityDescription::Property;

namespace {

// The terms in SQL, as Predicate::toSQL writes them: "(t0."a" IS ?)", or "((...) AND (...))".
SQLFragment equalitySQL(const EntityDescription& entity, const std::vector<EqualityTerm>& terms)
{
    std::vector<size_t> slots;
    SQLFragment out;
    for (const EqualityTerm& term : terms) {
        slots.push_back(term.slot);
        out.bindings.push_back(Value(int64_t(term.constant->longLongValue())));
    }
    out.text = SQLiteStore::equalityCondition(entity, slots);
    return out;
}

} // namespace

StoreRows::StoreRows(const EntityDescription& entity, const FetchPlan& plan)
    : keys(plan.keysOnly ? plan.sorts.size() : 0), m_entity(entity), m_keysOnly(plan.keysOnly),
      m_width(plan.sorts.size())
{
    for (size_t i = 0; i < keys.size(); ++i) {
        const Property& p = entity.valueSlotProperty(plan.sortSlots[i]);
        if (p.isAttribute() && p.attribute->type == AttributeType::String)
            if (keys[i].writer.emplace(plan.sorts[i].comparator()); !keys[i].writer->usable())
                keys[i].writer.reset();
    }
}

bool StoreRows::read(SQLiteStore& store, const FetchExecutor::Spec& spec, FetchPlan& plan,
                     size_t pendingTotal, Foundation::ErrorPtr* error)
{
    SQLiteStore::Query query = this->query(spec, plan, pendingTotal);
    auto collect = [&](const SQLiteStore::Row& r) { this->collect(r, query.slots); };
    const auto& terms = plan.equalityTerms;
    if (!terms.empty() && !m_keysOnly && query.orderByKey && spec.equalities.empty() && terms.size() <= 8) {
        // A look-up by natural key: the store's own text for it, integers bound directly.
        std::array<SQLiteStore::SlotEquals, 8> equals;
        for (size_t i = 0; i < terms.size(); ++i)
            equals[i] = {terms[i].slot, terms[i].constant->longLongValue()};
        return store.selectWhereEqual(m_entity, std::span(equals.data(), terms.size()), query.limit, collect,
                                      error);
    }
    query.where = where(spec, plan);
    return store.select(query, collect, error);
}

SQLiteStore::Query StoreRows::query(const FetchExecutor::Spec& spec, const FetchPlan& plan,
                                    size_t pendingTotal) const
{
    SQLiteStore::Query query;
    query.entity = &m_entity;
    if (m_keysOnly) {
        query.slots = plan.sortSlots;
    } else {
        query.slots.resize(m_entity.valueSlotCount());
        for (size_t s = 0; s < query.slots.size(); ++s)
            query.slots[s] = s;
    }
    query.orderByKey = plan.sorts.empty();
    if (plan.residual.empty() && plan.sorts.empty() && spec.limit > 0)
        query.limit = int64_t(spec.limit + spec.offset + pendingTotal);
    return query;
}

void StoreRows::collect(const SQLiteStore::Row& r, const std::vector<size_t>& slots)
{
    Row row{r.integer(0), {}};
    if (m_keysOnly) {
        for (size_t i = 0; i < slots.size(); ++i) {
            Keys& column = keys[i];
            if (column.writer && !r.isNull(int(i + 1))) {
                size_t start = column.bytes.size();
                column.writer->append(r.text(int(i + 1)), column.bytes);
                column.places.push_back({start, column.bytes.size() - start});
                values.emplace_back();
                continue;
            }
            if (column.writer)
                column.places.emplace_back();
            values.push_back(SQLiteStore::slotValue(r, int(i + 1), m_entity.valueSlotProperty(slots[i])));
        }
    } else {
        row.slots = SQLiteStore::rowValues(r, m_entity);
    }
    rows.push_back(std::move(row));
}

std::optional<SQLFragment> StoreRows::where(const FetchExecutor::Spec& spec, FetchPlan& plan) const
{
    std::vector<SQLFragment> parts = std::move(plan.pushed);
    if (!plan.equalityTerms.empty())
        parts.push_back(equalitySQL(m_entity, plan.equalityTerms));
    for (const auto& [slot, value] : spec.equalities)
        parts.push_back({SQLiteStore::column("t0", m_entity.valueSlotProperty(slot)) + " = ?", {value}});
    return combineSQL(std::move(parts), "AND");
}

} // namespace CoreData
