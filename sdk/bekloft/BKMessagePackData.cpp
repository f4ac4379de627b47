#include "sdk/bekloft/BKMessagePackData.h"

#include "platform/foundation/Value.h"

namespace {
// The one key the mark is associated under.
const char s_messagePackKey = 0;
} // namespace

bool BKMessagePackData::bk_isMessagePack() const
{
    return associatedValue(&s_messagePackKey).boolValue();
}

void BKMessagePackData::bk_setMessagePack(bool messagePack)
{
    setAssociatedValue(&s_messagePackKey, Foundation::Value(static_cast<char>(messagePack)));
}

bool BKMessagePackData::isEqual(const Foundation::Object& other) const
{
    auto* data = dynamic_cast<const BKMessagePackData*>(&other);
    return data && data->m_data == m_data;
}
