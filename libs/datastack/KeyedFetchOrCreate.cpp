#include "libs/datastack/KeyedFetchOrCreate.h"

#include "libs/datastack/EntityOperations.h"

#include <utility>

namespace DS {

using CoreData::Predicate;

KeyedFetchOrCreate::KeyedFetchOrCreate(const EntityClass& entity, std::string keyAttribute,
                                       std::optional<Predicate> scope, std::vector<int64_t> keys,
                                       Context context)
    : m_entity(entity), m_keyAttribute(std::move(keyAttribute)), m_scope(std::move(scope)),
      m_keys(std::move(keys)), m_context(std::move(context))
{
}

Predicate KeyedFetchOrCreate::matching(Predicate::Operator op, Foundation::Value keys) const
{
    Predicate key = Predicate::comparison(m_keyAttribute, op, std::move(keys));
    if (!m_scope)
        return key;
    return Predicate::andPredicateWithSubpredicates({std::move(key), *m_scope});
}

void KeyedFetchOrCreate::fetchWindow(size_t from)
{
    m_windowBegin = from;
    m_windowEnd = std::min(m_keys.size(), from + WindowSize);
    m_found.clear();
    m_given.clear();
    Foundation::Array keys;
    keys.reserve(m_windowEnd - m_windowBegin);
    for (size_t row = m_windowBegin; row < m_windowEnd; ++row)
        if (m_given.insert(m_keys[row]).second)
            keys.emplace_back(m_keys[row]);
    m_given.clear();
    // In the store's key order, as a fetch of one row finds its first match.
    auto request = EntityOperations::requestAllWithPredicate(
        m_entity, matching(Predicate::Operator::In, Foundation::Value(std::move(keys))), m_context);
    for (Object& object : EntityOperations::findAll(request, m_context)) {
        Foundation::Value value = object->valueForKey(m_keyAttribute);
        if (!value.isNumber() || value.doubleValue() != double(value.longLongValue()))
            continue;
        m_found.try_emplace(value.longLongValue(), std::move(object));
    }
}

Object KeyedFetchOrCreate::objectFor(size_t row, int64_t key)
{
    if (row < m_keys.size() && m_keys[row] == key) {
        if (row < m_windowBegin || row >= m_windowEnd)
            fetchWindow(row);
        if (m_given.insert(key).second) {
            if (auto found = m_found.extract(key))
                return std::move(found.mapped());
            return EntityOperations::create(m_entity, m_context);
        }
    }
    return EntityOperations::fetchOrCreate(m_entity, matching(Predicate::Operator::EqualTo, Foundation::Value(key)),
                                           m_context);
}

} // namespace DS
