#include "platform/foundation/BoxedRecord.h"

namespace Foundation {

BoxedRecord::BoxedRecord(const void* bytes, size_t size, std::string objCType)
    : m_bytes(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size),
      m_objCType(std::move(objCType))
{
}

bool BoxedRecord::isEqual(const Object& other) const
{
    auto* record = dynamic_cast<const BoxedRecord*>(&other);
    return record && record->m_objCType == m_objCType && record->m_bytes == m_bytes;
}

std::string BoxedRecord::description() const
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = "<";
    for (size_t i = 0; i < m_bytes.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            out += ' ';
        out += digits[m_bytes[i] >> 4];
        out += digits[m_bytes[i] & 15];
    }
    out += '>';
    return out;
}

} // namespace Foundation
