// Internal to the Core Data stand-in: the values of an object's slots (attributes and to-one
// keys), in one block with their reference count. A save into a parent that takes the changes
// in on the saving thread (the main context into the root) hands its objects' values over by
// sharing them, not copying them, so one unsaved row costs one set of values however many
// contexts of the chain hold it; a write copies them first when another object still shares
// them.
//
// Thread rules: every write to an object's values, and every read of another context's object,
// happens under that object's context's mutex (see ManagedObjectContext), so a set shared
// between contexts is never written in place.
#pragma once

#include "platform/foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace CoreData {

class SlotValues {
public:
    SlotValues() = default;
    // `count` null values.
    explicit SlotValues(size_t count)
        : m_values(count ? std::make_shared<Foundation::Value[]>(count) : nullptr), m_size(count)
    {
    }

    size_t size() const { return m_size; }
    const Foundation::Value& operator[](size_t slot) const { return m_values[slot]; }
    const Foundation::Value* data() const { return m_values.get(); }
    // Values of their own with the same contents.
    SlotValues copy() const
    {
        SlotValues out(m_size);
        for (size_t slot = 0; slot < m_size; ++slot)
            out.m_values[slot] = m_values[slot];
        return out;
    }

    // The slot for writing: the values become this object's own first.
    Foundation::Value& mut(size_t slot)
    {
        if (m_values.use_count() != 1)
            *this = copy();
        else
            // The last other owner let go with a release; its reads come before this write.
            std::atomic_thread_fence(std::memory_order_acquire);
        return m_values[slot];
    }

private:
    std::shared_ptr<Foundation::Value[]> m_values;
    size_t m_size = 0;
};

} // namespace CoreData
