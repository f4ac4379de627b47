// Internal to the Core Data stand-in: the values of an object's slots (attributes and to-one
// keys). A save into a parent that takes the changes in on the saving thread (the main
// context into the root) hands its objects' values over by sharing them, not copying them, so
// one unsaved row costs one set of values however many contexts of the chain hold it; a write
// copies them first when another object still shares them.
//
// Thread rules: every write to an object's values, and every read of another context's object,
// happens under that object's context's mutex (see ManagedObjectContext), so a set shared
// between contexts is never written in place.
#pragma once

#include "platform/foundation/Value.h"

#include <atomic>
#include <memory>
#include <vector>

namespace CoreData {

class SlotValues {
public:
    using Values = std::vector<Foundation::Value>;

    SlotValues() = default;
    SlotValues(Values values) : m_values(std::make_shared<Values>(std::move(values))) {}

    size_t size() const { return m_values ? m_values->size() : 0; }
    bool empty() const { return size() == 0; }
    const Foundation::Value& operator[](size_t slot) const { return (*m_values)[slot]; }
    const Values& all() const { return m_values ? *m_values : none(); }
    // Values of their own with the same contents.
    SlotValues copy() const { return m_values ? SlotValues(*m_values) : SlotValues(); }

    // The slot for writing: the values become this object's own first.
    Foundation::Value& mut(size_t slot)
    {
        if (m_values.use_count() != 1)
            m_values = std::make_shared<Values>(*m_values);
        else
            // The last other owner let go with a release; its reads come before this write.
            std::atomic_thread_fence(std::memory_order_acquire);
        return (*m_values)[slot];
    }

private:
    static const Values& none()
    {
        static const Values* s_none = new Values;
        return *s_none;
    }

    std::shared_ptr<Values> m_values;
};

} // namespace CoreData
