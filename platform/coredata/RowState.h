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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace CoreData {

class EntityDescription;

// Which slots of a row changed since it was last saved: one word for a row of up to 64 slots,
// words of its own beyond. Empty until the row is first updated.
class SlotMask {
public:
    SlotMask() = default;
    SlotMask(const SlotMask& other) : m_word(other.m_word), m_size(other.m_size)
    {
        if (other.m_words) {
            m_words = std::make_unique<uint64_t[]>(words());
            std::copy_n(other.m_words.get(), words(), m_words.get());
        }
    }
    SlotMask(SlotMask&&) noexcept = default;
    SlotMask& operator=(SlotMask other) noexcept
    {
        std::swap(m_word, other.m_word);
        std::swap(m_words, other.m_words);
        std::swap(m_size, other.m_size);
        return *this;
    }

    bool empty() const { return m_size == 0; }
    size_t size() const { return m_size; }
    // `count` slots, none changed.
    void assign(size_t count)
    {
        *this = SlotMask();
        m_size = uint32_t(count);
        if (m_size > 64)
            m_words = std::make_unique<uint64_t[]>(words());
    }
    bool operator[](size_t slot) const { return slot < m_size && (word(slot) >> (slot % 64) & 1); }
    void set(size_t slot) { word(slot) |= uint64_t(1) << (slot % 64); }
    void clear() { *this = SlotMask(); }

private:
    size_t words() const { return (m_size + 63) / 64; }
    uint64_t& word(size_t slot) { return m_words ? m_words[slot / 64] : m_word; }
    uint64_t word(size_t slot) const { return m_words ? m_words[slot / 64] : m_word; }

    uint64_t m_word = 0;
    std::unique_ptr<uint64_t[]> m_words;
    uint32_t m_size = 0;
};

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
    SlotMask m_changed;
    // Where its change set lists it among the pending rows of its entity.
    uint32_t m_dirtyPosition = 0;
    uint8_t m_state = 0;
    bool m_fault = true;
    // A fault whose row was found nowhere.
    bool m_missing = false;
    // Whether it is a ManagedObject rather than a bare row.
    bool m_isObject = false;
};

} // namespace CoreData
