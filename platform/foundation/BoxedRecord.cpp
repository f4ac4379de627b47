#include "platform/foundation/BoxedRecord.h"

#include "platform/foundation/Data.h"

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
    // The bytes as data print them: "<0000803f 00000040>".
    return Data(m_bytes.data(), m_bytes.size()).description();
}

} // namespace Foundation
