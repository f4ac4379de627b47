// Fetch-or-create by an integer key over a list of rows known in advance, as an import makes it.
// Row after row, each gets exactly the object
//     fetchOrCreate((key == k) AND scope)
// would give it at that moment (the first match in the store's key order, else a new object),
// but the objects already there are fetched a window of the list's keys at a time, one fetch per
// window, rather than one fetch per row:
//     DS::KeyedFetchOrCreate shows(DS::entityClassOf<Artwork>(), "backendId",
//                                  Predicate::predicateWithFormat("type == %d", 1), ids, context);
//     auto show = shows.objectFor<Artwork>(row, ids[row]);
// A key met again inside its window, or a row whose key is not the one listed for it, takes the
// one-row fetch. Between rows the caller may change the objects it was given, but only so that
// no object starts or stops matching a key of a later row (an import sets each row's key and
// scope to the ones it was found by).
#pragma once

#include "libs/datastack/EntityClass.h"
#include "platform/coredata/Predicate.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace DS {

class KeyedFetchOrCreate {
public:
    // Rows fetched for at once.
    static constexpr size_t WindowSize = 256;

    KeyedFetchOrCreate(const EntityClass& entity, std::string keyAttribute,
                       std::optional<CoreData::Predicate> scope, std::vector<int64_t> keys, Context context);

    // The object of the row at `row` of the list, whose key is `key`.
    Object objectFor(size_t row, int64_t key);
    template <class T> std::shared_ptr<T> objectFor(size_t row, int64_t key)
    {
        return typed<T>(objectFor(row, key));
    }

private:
    void fetchWindow(size_t from);
    CoreData::Predicate matching(CoreData::Predicate::Operator op, Foundation::Value keys) const;

    const EntityClass& m_entity;
    const std::string m_keyAttribute;
    const std::optional<CoreData::Predicate> m_scope;
    const std::vector<int64_t> m_keys;
    const Context m_context;
    // The rows [m_windowBegin, m_windowEnd) were fetched for: the first match of each key found.
    size_t m_windowBegin = 0;
    size_t m_windowEnd = 0;
    std::unordered_map<int64_t, Object> m_found;
    // Keys of the window handed out already.
    std::unordered_set<int64_t> m_given;
};

} // namespace DS
