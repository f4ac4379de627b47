#include "sdk/zorvel/ZorvelProtocolData.h"

#include "platform/foundation/String.h"

#include <bit>
#include <cmath>
#include <limits>

namespace {

constexpr size_t MaxStringUnits = 255;

template <class T> void appendBigEndian(T value, Foundation::Data& data)
{
    using U = std::make_unsigned_t<T>;
    U bits = static_cast<U>(value);
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = uint8_t(bits >> (8 * (sizeof(T) - 1 - i)));
    data.append(bytes, sizeof(T));
}

// Seconds as whole milliseconds, truncated toward zero; values beyond a signed 64-bit number
// (and NaN) saturate instead of being undefined.
int64_t millisecondsFromSeconds(double seconds)
{
    double millis = std::trunc(seconds * 1000.0);
    if (std::isnan(millis))
        return 0;
    if (millis >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (millis <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(millis);
}

} // namespace

void ZorvelProtocolData::appendBoolean(bool value, Foundation::Data& data)
{
    uint8_t byte = value ? 1 : 0;
    data.append(&byte, 1);
}

void ZorvelProtocolData::appendByte(int8_t value, Foundation::Data& data)
{
    data.append(&value, 1);
}

void ZorvelProtocolData::appendUshort(uint16_t value, Foundation::Data& data)
{
    appendBigEndian(value, data);
}

void ZorvelProtocolData::appendInt(int32_t value, Foundation::Data& data)
{
    appendBigEndian(value, data);
}

void ZorvelProtocolData::appendLong(int64_t value, Foundation::Data& data)
{
    appendBigEndian(value, data);
}

void ZorvelProtocolData::appendFloat(float value, Foundation::Data& data)
{
    appendBigEndian(std::bit_cast<uint32_t>(value), data);
}

void ZorvelProtocolData::appendDouble(double value, Foundation::Data& data)
{
    appendBigEndian(std::bit_cast<uint64_t>(value), data);
}

void ZorvelProtocolData::appendTimestamp(const std::optional<Foundation::Date>& date, Foundation::Data& data)
{
    appendLong(date ? millisecondsFromSeconds(date->timeIntervalSince1970()) : 0, data);
}

void ZorvelProtocolData::appendString(std::string_view text, Foundation::Data& data)
{
    std::string limited = limitStringLength(text);
    // 255 UTF-16 units are at most 765 UTF-8 bytes, so the length always fits.
    appendUshort(uint16_t(limited.size()), data);
    data.append(limited);
}

void ZorvelProtocolData::appendShortData(const Foundation::Data& bytes, Foundation::Data& data)
{
    size_t length = std::min<size_t>(bytes.length(), 0xFFFF);
    appendUshort(uint16_t(length), data);
    data.append(bytes.bytes(), length);
}

void ZorvelProtocolData::appendLargeData(const Foundation::Data& bytes, Foundation::Data& data)
{
    size_t length = std::min<size_t>(bytes.length(), 0xFFFFFFFF);
    appendBigEndian(uint32_t(length), data);
    data.append(bytes.bytes(), length);
}

void ZorvelProtocolData::appendTinyData(const Foundation::Data& bytes, Foundation::Data& data)
{
    size_t length = std::min<size_t>(bytes.length(), 0xFF);
    uint8_t prefix = uint8_t(length);
    data.append(&prefix, 1);
    data.append(bytes.bytes(), length);
}

std::string ZorvelProtocolData::limitStringLength(std::string_view text)
{
    // A UTF-8 text never has more UTF-16 units than bytes: short texts need no conversion.
    if (text.size() <= MaxStringUnits)
        return std::string(text);
    std::u16string units = Foundation::toUTF16(text);
    if (units.size() <= MaxStringUnits)
        return std::string(text);
    units.resize(MaxStringUnits);
    // A lone leading half of a pair cannot be written as UTF-8: the pair goes whole.
    if (units.back() >= 0xD800 && units.back() <= 0xDBFF)
        units.pop_back();
    return Foundation::fromUTF16(units);
}

int64_t ZorvelProtocolData::timeIntervalFrom(const std::optional<Foundation::Date>& from,
                                             const std::optional<Foundation::Date>& to)
{
    if (!from || !to)
        return 0;
    return millisecondsFromSeconds(to->timeIntervalSince1970() - from->timeIntervalSince1970());
}
