// Internal to the Core Data stand-in: the parts of an object's state that the store's own
// helpers (pending changes, fetches) read and write, and the way between an object and its row
// state (see RowState.h).
#pragma once

#include "platform/coredata/ManagedObject.h"

namespace CoreData {

struct ObjectAccess {
    static uint64_t rowKey(const ManagedObject& o) { return o.m_rowKey; }
    static int64_t primaryKey(const ManagedObject& o) { return o.m_primaryKey; }
    static const SlotValues& values(const ManagedObject& o) { return o.m_values; }
    static bool isFault(const ManagedObject& o) { return o.m_fault; }

    static RowState& row(ManagedObject& o) { return o; }
    static const RowState& row(const ManagedObject& o) { return o; }
    // The object a row state belongs to; only for one whose m_isObject is set.
    static ManagedObject& object(RowState& row) { return static_cast<ManagedObject&>(row); }
    static const ManagedObject& object(const RowState& row) { return static_cast<const ManagedObject&>(row); }
    static std::shared_ptr<ManagedObject> shared(RowState& row) { return object(row).self<ManagedObject>(); }
};

} // namespace CoreData
