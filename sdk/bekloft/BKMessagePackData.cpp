#include "sdk/bekloft/BKMessagePackData.h"

bool BKMessagePackData::isEqual(const Foundation::Object& other) const
{
    auto* data = dynamic_cast<const BKMessagePackData*>(&other);
    return data && data->m_data == m_data;
}
