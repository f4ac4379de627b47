// Internal to the Core Data stand-in: what a context holds for one row of the store — its keys,
// its values and its unsaved state. Every object is one (ManagedObject derives from it). A
// context that takes in a child's save keeps the rows it holds no object for as bare rows of
// this kind in its change set: they cost a fraction of an object (no class to construct,
// nothing to register), and the change set frees them all at once when it is saved. A changed
// object of the context's own that nobody outside holds any more gives way to a bare row of its
// state too, so the objects of a large import do not all stay alive until its save. The context
// makes an object of a bare row only when something asks it for one (a fetch, a relationship,
// an object ID, an observer of its saves).
#pragma once

#include "platform/coredata/SlotValues.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace CoreData {

class EntityDescription;

struct RowState {
    enum State : uint8_t { Inserted = 1, Updated = 2, Deleted = 4 };

    bool isInserted() const { return m_state & Inserted; }
    bool isUpdated() const { return m_state & Updated; }
    bool isDeleted() const { return m_state & Deleted; }
    bool isFault() const { return m_fault; }
    bool hasChanges() const { return m_state != 0; }

    const EntityDescription* m_rowEntity = nullptr;
    int64_t m_primaryKey = 0;
    uint64_t m_rowKey = 0;
    SlotValues m_values;
    // Of an updated row: the slots changed since it was last saved.
    std::vector<bool> m_changed;
    // Where its change set lists it among the pending rows of its entity.
    size_t m_dirtyPosition = 0;
    uint8_t m_state = 0;
    bool m_fault = true;
    // A fault whose row was found nowhere.
    bool m_missing = false;
    // Whether it is a ManagedObject rather than a bare row.
    bool m_isObject = false;
};

} // namespace CoreData
