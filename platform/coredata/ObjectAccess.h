// Internal to the Core Data stand-in: the parts of an object's state that the store's own
// helpers (pending changes, fetches) read and write.
#pragma once

#include "platform/coredata/ManagedObject.h"

namespace CoreData {

struct ObjectAccess {
    static size_t& position(ManagedObject& o) { return o.m_dirtyPosition; }
    static uint64_t rowKey(const ManagedObject& o) { return o.m_rowKey; }
    static int64_t primaryKey(const ManagedObject& o) { return o.m_primaryKey; }
    static const SlotValues& values(const ManagedObject& o) { return o.m_values; }
    static bool isFault(const ManagedObject& o) { return o.m_fault; }
};

} // namespace CoreData
