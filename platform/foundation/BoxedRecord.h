// A boxed plain record (the platform's NSValue of a structure): the record's bytes and its
// type encoding, carried in a Value as an object, so arrays and dictionaries can hold sizes,
// points and rectangles. Reading it back checks the encoding and the size, so a record is
// never read as another type.
//
//     Foundation::Value boxed = Foundation::BoxedRecord::valueWith(size, "{HVXAdSize={CGSize=ff}I}");
//     if (auto record = boxed.objectAs<Foundation::BoxedRecord>())
//         if (auto size = record->getValue<HVXAdSize>("{HVXAdSize={CGSize=ff}I}")) ...
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Foundation {

class BoxedRecord : public Named<BoxedRecord, "NSValue"> {
public:
    BoxedRecord(const void* bytes, size_t size, std::string objCType);

    template <class T>
    requires std::is_trivially_copyable_v<T>
    static std::shared_ptr<BoxedRecord> valueWithBytes(const T& record, std::string objCType)
    {
        return std::make_shared<BoxedRecord>(&record, sizeof record, std::move(objCType));
    }
    // The same, as a Value.
    template <class T>
    requires std::is_trivially_copyable_v<T>
    static Value valueWith(const T& record, std::string objCType)
    {
        return Value(valueWithBytes(record, std::move(objCType)));
    }

    const std::string& objCType() const { return m_objCType; }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

    // The record as T, when it was boxed with that encoding and T's size; nothing otherwise.
    template <class T>
    requires std::is_trivially_copyable_v<T> std::optional<T> getValue(std::string_view objCType)
    const
    {
        if (objCType != m_objCType || m_bytes.size() != sizeof(T))
            return std::nullopt;
        T record;
        std::memcpy(&record, m_bytes.data(), sizeof record);
        return record;
    }
    // The record of `value` when it is a boxed record of that encoding and T's size.
    template <class T>
    requires std::is_trivially_copyable_v<T>
    static std::optional<T> recordOf(const Value& value, std::string_view objCType)
    {
        auto boxed = value.objectAs<BoxedRecord>();
        return boxed ? boxed->getValue<T>(objCType) : std::nullopt;
    }

    // Same encoding and same bytes.
    bool isEqual(const Object& other) const override;
    // The bytes in hexadecimal, four to a group: "<00004843 0000c842>".
    std::string description() const override;

private:
    std::vector<uint8_t> m_bytes;
    std::string m_objCType;
};

} // namespace Foundation
