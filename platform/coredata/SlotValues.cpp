#include "platform/coredata/SlotValues.h"

#include "platform/foundation/Exception.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace CoreData {

using Foundation::Value;

namespace {

// The first byte of a value in a block. Integers take the fewest of 1, 2, 4 or 8 bytes that hold
// them sign-extended, after their type code; strings and bytes their length, then themselves.
enum Tag : unsigned char { False = 1, True, Int1, Int2, Int4, Int8, Real, Date, ShortString, String, Data };

int integerWidth(int64_t v)
{
    if (v >= INT8_MIN && v <= INT8_MAX)
        return 1;
    if (v >= INT16_MIN && v <= INT16_MAX)
        return 2;
    if (v >= INT32_MIN && v <= INT32_MAX)
        return 4;
    return 8;
}

int64_t integerBits(const Value& v)
{
    return v.isUnsignedInteger() ? int64_t(v.unsignedLongLongValue()) : v.integerValue();
}

template <class T> T load(const unsigned char* at)
{
    T out;
    std::memcpy(&out, at, sizeof out);
    return out;
}

template <class T> unsigned char* store(unsigned char* at, T value)
{
    std::memcpy(at, &value, sizeof value);
    return at + sizeof value;
}

// Bytes taken by the value that starts at `at`.
size_t sizeAt(const unsigned char* at)
{
    switch (at[0]) {
    case False:
    case True:
        return 1;
    case Int1:
        return 3;
    case Int2:
        return 4;
    case Int4:
        return 6;
    case Int8:
        return 10;
    case Real:
        return 10;
    case Date:
        return 9;
    case ShortString:
        return 2 + at[1];
    default: // String, Data
        return 5 + load<uint32_t>(at + 1);
    }
}

void encode(const Value& value, unsigned char* at)
{
    switch (value.type()) {
    case Value::Type::Bool:
        *at = value.boolValue() ? True : False;
        return;
    case Value::Type::Integer: {
        int64_t bits = integerBits(value);
        int width = integerWidth(bits);
        at[0] = width == 1 ? Int1 : width == 2 ? Int2 : width == 4 ? Int4 : Int8;
        at[1] = static_cast<unsigned char>(value.objCType());
        // Little-endian: the low bytes come first.
        std::memcpy(at + 2, &bits, size_t(width));
        return;
    }
    case Value::Type::Real:
        at[0] = Real;
        at[1] = static_cast<unsigned char>(value.objCType());
        store(at + 2, value.doubleValue());
        return;
    case Value::Type::Date:
        at[0] = Date;
        store(at + 1, value.date().timeIntervalSince1970());
        return;
    case Value::Type::String: {
        const std::string& s = value.string();
        if (s.size() <= 0xFF) {
            at[0] = ShortString;
            at[1] = static_cast<unsigned char>(s.size());
            std::memcpy(at + 2, s.data(), s.size());
        } else {
            at[0] = String;
            std::memcpy(store(at + 1, uint32_t(s.size())), s.data(), s.size());
        }
        return;
    }
    case Value::Type::Data: {
        const Foundation::Data& d = value.data();
        at[0] = Data;
        if (d.length())
            std::memcpy(store(at + 1, uint32_t(d.length())), d.bytes(), d.length());
        else
            store(at + 1, uint32_t(0));
        return;
    }
    default:
        break;
    }
}

} // namespace

size_t SlotValues::encodedSize(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Null:
        return 0;
    case Value::Type::Bool:
        return 1;
    case Value::Type::Integer:
        return 2 + size_t(integerWidth(integerBits(value)));
    case Value::Type::Real:
        return 10;
    case Value::Type::Date:
        return 9;
    case Value::Type::String:
        return value.string().size() <= 0xFF ? 2 + value.string().size() : 5 + value.string().size();
    case Value::Type::Data:
        return 5 + value.data().length();
    default:
        Foundation::Exception::raise(Foundation::InternalInconsistencyException,
                                     "an object's slot cannot hold " + value.description());
    }
}

size_t SlotValues::Block::position(size_t slot) const
{
    const auto* index = reinterpret_cast<const unsigned char*>(this + 1);
    switch (width) {
    case 1:
        return index[slot];
    case 2:
        return load<uint16_t>(index + slot * 2);
    default:
        return load<uint32_t>(index + slot * 4);
    }
}

void SlotValues::Block::setPosition(size_t slot, size_t position)
{
    auto* index = reinterpret_cast<unsigned char*>(this + 1);
    switch (width) {
    case 1:
        index[slot] = static_cast<unsigned char>(position);
        break;
    case 2:
        store(index + slot * 2, uint16_t(position));
        break;
    default:
        store(index + slot * 4, uint32_t(position));
        break;
    }
}

SlotValues::SlotValues(size_t count, size_t capacity) : m_size(uint32_t(count))
{
    if (count)
        m_block = make(count, capacity);
}

SlotValues::Block* SlotValues::make(size_t slots, size_t capacity)
{
    // Positions count from 1 up to the room.
    uint8_t width = capacity < 0xFF ? 1 : capacity < 0xFFFF ? 2 : 4;
    size_t indexSize = slots * size_t(width);
    void* memory = ::operator new(sizeof(Block) + indexSize + capacity);
    Block* block = new (memory) Block{{1}, uint16_t(slots), width, 0, uint32_t(capacity)};
    std::memset(reinterpret_cast<unsigned char*>(block + 1), 0, indexSize);
    return block;
}

void SlotValues::release(Block* block)
{
    if (!block || block->refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    block->~Block();
    ::operator delete(block);
}

SlotValues::Block* SlotValues::compacted(const Block& block, size_t extra, size_t slots)
{
    size_t live = 0;
    for (size_t slot = 0; slot < block.slots; ++slot)
        if (size_t at = block.position(slot)) {
            live += sizeAt(block.bytes() + at - 1);
            slots = std::max(slots, slot + 1);
        }
    Block* out = make(slots, live + extra);
    for (size_t slot = 0; slot < block.slots; ++slot)
        if (size_t at = block.position(slot)) {
            const unsigned char* from = block.bytes() + at - 1;
            size_t size = sizeAt(from);
            std::memcpy(out->bytes() + out->used, from, size);
            out->setPosition(slot, out->used + 1);
            out->used += uint32_t(size);
        }
    return out;
}

SlotValues SlotValues::copy() const
{
    SlotValues out;
    out.m_size = m_size;
    if (m_block)
        out.m_block = compacted(*m_block, 0, 0);
    return out;
}

void SlotValues::shrinkToFit()
{
    if (!m_block || m_block->refs.load(std::memory_order_relaxed) != 1 ||
        m_block->capacity - m_block->used < DefaultCapacity / 8)
        return;
    Block* fitted = compacted(*m_block, 0, 0);
    release(m_block);
    m_block = fitted;
}

SlotValues::Field SlotValues::field(size_t slot) const
{
    Field out;
    size_t at = offset(slot);
    if (!at)
        return out;
    const unsigned char* p = m_block->bytes() + at - 1;
    switch (p[0]) {
    case False:
    case True:
        out.kind = Field::Kind::Bool;
        out.code = 'c';
        out.integer = p[0] == True;
        break;
    case Int1:
    case Int2:
    case Int4:
    case Int8: {
        // The low bytes as written, then the sign carried up from the top one.
        size_t width = sizeAt(p) - 2;
        uint64_t bits = 0;
        std::memcpy(&bits, p + 2, width);
        int shift = int(64 - 8 * width);
        out.kind = Field::Kind::Integer;
        out.code = char(p[1]);
        out.integer = int64_t(bits << shift) >> shift;
        break;
    }
    case Real:
        out.kind = Field::Kind::Real;
        out.code = char(p[1]);
        out.real = load<double>(p + 2);
        break;
    case Date:
        out.kind = Field::Kind::Date;
        out.real = load<double>(p + 1);
        break;
    case ShortString:
        out.kind = Field::Kind::String;
        out.bytes = std::string_view(reinterpret_cast<const char*>(p + 2), p[1]);
        break;
    default:
        out.kind = p[0] == String ? Field::Kind::String : Field::Kind::Data;
        out.bytes = std::string_view(reinterpret_cast<const char*>(p + 5), load<uint32_t>(p + 1));
        break;
    }
    return out;
}

Value SlotValues::operator[](size_t slot) const
{
    Field f = field(slot);
    switch (f.kind) {
    case Field::Kind::Null:
        return Value();
    case Field::Kind::Bool:
        return Value(f.integer != 0);
    case Field::Kind::Integer:
        // Unsigned type codes are the upper-case ones.
        if (f.code >= 'A' && f.code <= 'Z')
            return Value::unsignedNumber(uint64_t(f.integer), f.code);
        return Value::number(f.integer, f.code);
    case Field::Kind::Real:
        return f.code == 'f' ? Value(float(f.real)) : Value(f.real);
    case Field::Kind::Date:
        return Value(Foundation::Date(f.real));
    case Field::Kind::String:
        return Value(std::string(f.bytes));
    case Field::Kind::Data:
        return Value(Foundation::Data(f.bytes.data(), f.bytes.size()));
    }
    return Value();
}

bool SlotValues::holds(size_t slot, const Value& value) const
{
    if (value.isString()) {
        Field f = field(slot);
        return f.kind == Field::Kind::String && f.bytes == value.string();
    }
    Value current = (*this)[slot];
    return current.type() == value.type() && current == value;
}

void SlotValues::set(size_t slot, const Value& value)
{
    if (value.isNull() && !offset(slot))
        return;
    size_t size = encodedSize(value);
    bool own = m_block->refs.load(std::memory_order_relaxed) == 1;
    if (own)
        // The last other holder let go with a release; its reads come before this write.
        std::atomic_thread_fence(std::memory_order_acquire);
    if (!own || slot >= m_block->slots) {
        Block* mine = compacted(*m_block, std::max(size, DefaultCapacity / 4), slot + 1);
        release(m_block);
        m_block = mine;
    }
    Block& block = *m_block;
    size_t at = block.position(slot);
    if (value.isNull()) {
        block.setPosition(slot, 0);
        return;
    }
    if (at && sizeAt(block.bytes() + at - 1) == size) {
        encode(value, block.bytes() + at - 1);
        return;
    }
    if (block.used + size > block.capacity) {
        // Grown to twice what it holds, without what earlier writes left behind.
        block.setPosition(slot, 0);
        Block* grown = compacted(block, std::max(size, size_t(block.used)), slot + 1);
        release(m_block);
        m_block = grown;
    }
    Block& target = *m_block;
    encode(value, target.bytes() + target.used);
    target.setPosition(slot, target.used + 1);
    target.used += uint32_t(size);
}

} // namespace CoreData
