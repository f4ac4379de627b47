// The field writers of the agent's binary report: each appends one field, big-endian, to a
// byte buffer. Session records, event records and the report envelope are sequences of these
// fields; the collector reads them back in the same order.
//
//     Foundation::Data out;
//     ZorvelProtocolData::appendUshort(26, out);
//     ZorvelProtocolData::appendString("abc", out); // 00 03 61 62 63
//
// Texts are cut to 255 UTF-16 units before they are written (limitStringLength), and their
// length prefix always counts the UTF-8 bytes that follow it.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class ZorvelProtocolData {
public:
    ZorvelProtocolData() = delete;

    static void appendBoolean(bool value, Foundation::Data& data);
    static void appendByte(int8_t value, Foundation::Data& data);
    static void appendUshort(uint16_t value, Foundation::Data& data);
    static void appendInt(int32_t value, Foundation::Data& data);
    static void appendLong(int64_t value, Foundation::Data& data);
    static void appendFloat(float value, Foundation::Data& data);
    static void appendDouble(double value, Foundation::Data& data);
    // Milliseconds since 1970 (seconds times 1000, truncated toward zero); 0 for no date.
    static void appendTimestamp(const std::optional<Foundation::Date>& date, Foundation::Data& data);
    // A missing text is written as the empty one.
    static void appendString(std::string_view text, Foundation::Data& data);
    // A ushort length, then the bytes (at most 65535 of them are written).
    static void appendShortData(const Foundation::Data& bytes, Foundation::Data& data);
    // An unsigned 32-bit length, then the bytes.
    static void appendLargeData(const Foundation::Data& bytes, Foundation::Data& data);
    // A byte length, then the bytes (at most 255 of them are written).
    static void appendTinyData(const Foundation::Data& bytes, Foundation::Data& data);

    // The text itself when it has fewer than 256 UTF-16 units, otherwise its first 255. A
    // surrogate pair that the cut would split is dropped whole, so what remains is valid.
    static std::string limitStringLength(std::string_view text);
    // Milliseconds from `from` to `to`, truncated toward zero; 0 when either is missing.
    static int64_t timeIntervalFrom(const std::optional<Foundation::Date>& from,
                                    const std::optional<Foundation::Date>& to);
};
