#include "sdk/bekloft/BKMessagePack.h"

#include "sdk/bekloft/BKMsgPack.h"
#include "sdk/bekloft/detail/BKBigEndian.h"
#include "sdk/bekloft/detail/BKMessagePackPacker.h"

namespace {

std::shared_ptr<BKMessagePackData> markedData(Foundation::Data data)
{
    auto result = BKMessagePackData::create(std::move(data));
    result->bk_setMessagePack(true);
    return result;
}

std::shared_ptr<BKMessagePackData> headerOnly(uint8_t type, uint32_t count)
{
    std::vector<uint8_t> bytes(5);
    bytes[0] = type;
    BKDetail::storeBigEndian(bytes.data() + 1, count);
    return markedData(Foundation::Data(std::move(bytes)));
}

} // namespace

std::shared_ptr<BKMessagePackData> BKMessagePack::pack(const Foundation::Value& object)
{
    __BKMessagePackPacker packer;
    return packer.pack(object);
}

std::optional<Foundation::Value> BKMessagePack::unpack(const void* bytes, size_t length)
{
    bk_msgpack_reader reader;
    bk_msgpack_reader_init(&reader, bytes, length);
    return bk_msgpack_build_object(&reader);
}

std::optional<Foundation::Value> BKMessagePack::unpack(const Foundation::Data& data)
{
    return unpack(data.bytes(), data.length());
}

std::optional<Foundation::Dictionary> BKMessagePack::unpackDictionary(const Foundation::Data& data)
{
    auto value = unpack(data);
    if (!value || !value->isDictionary())
        return std::nullopt;
    return value->dictionary();
}

std::optional<Foundation::Array> BKMessagePack::unpackArray(const Foundation::Data& data)
{
    auto value = unpack(data);
    if (!value || !value->isArray())
        return std::nullopt;
    return value->array();
}

std::shared_ptr<BKMessagePackData> BKMessagePack::messagePackWithContentsOfFile(const std::string& path)
{
    auto contents = Foundation::Data::contentsOfFile(path);
    if (!contents)
        return nullptr;
    return markedData(std::move(*contents));
}

std::shared_ptr<BKMessagePackData> BKMessagePack::packArrayHeaderOnly(uint32_t count)
{
    return headerOnly(0xdd, count);
}

std::shared_ptr<BKMessagePackData> BKMessagePack::packMapHeaderOnly(uint32_t count)
{
    return headerOnly(0xdf, count);
}

std::shared_ptr<BKMessagePackData> BKMessagePack::packRawHeaderOnly(uint32_t length)
{
    return headerOnly(0xdb, length);
}

// ---- Packer -------------------------------------------------------------------------------

std::shared_ptr<BKMessagePackData> __BKMessagePackPacker::pack(const Foundation::Value& object)
{
    // A packer packs once; its first block is made with it, and a second call starts afresh.
    if (m_buffer.failed || !m_buffer.bytes.empty() || m_buffer.bytes.capacity() == 0)
        m_buffer = bk_msgpack_buffer(InitialPackCapacity);
    packObject(object);
    if (m_buffer.failed || m_buffer.bytes.empty()) {
        m_buffer.bytes = {};
        return nullptr;
    }
    // The buffer passes to the data object without a copy.
    auto result = markedData(Foundation::Data(std::move(m_buffer.bytes)));
    m_buffer.bytes = {};
    return result;
}

void __BKMessagePackPacker::packObject(const Foundation::Value& object)
{
    using Type = Foundation::Value::Type;
    switch (object.type()) {
    case Type::Array:
        packNSArray(object.array());
        return;
    case Type::Dictionary:
        packNSDictionary(object.dictionary());
        return;
    case Type::Bool:
    case Type::Integer:
    case Type::Real:
    case Type::Decimal:
        packNSNumber(object);
        return;
    case Type::Data:
        packNSData(object.data());
        return;
    case Type::String:
        packNSString(object.string());
        return;
    case Type::Null:
        packNSNull();
        return;
    case Type::Object:
        if (auto data = object.objectAs<BKMessagePackData>()) {
            packNSData(*data);
            return;
        }
        break;
    case Type::Date:
        break;
    }
    packNSString(object.description());
}

void __BKMessagePackPacker::packNSArray(const Foundation::Array& array)
{
    if (array.size() > UINT32_MAX || !bk_msgpack_pack_array_header(&m_buffer, uint32_t(array.size())))
        return;
    for (const auto& element : array)
        packObject(element);
}

void __BKMessagePackPacker::packNSDictionary(const Foundation::Dictionary& dictionary)
{
    if (dictionary.size() > UINT32_MAX || !bk_msgpack_pack_map_header(&m_buffer, uint32_t(dictionary.size())))
        return;
    for (const auto& [key, value] : dictionary) {
        packNSString(key);
        packObject(value);
    }
}

void __BKMessagePackPacker::packNSNumber(const Foundation::Value& number)
{
    if (number.isBool()) {
        bk_msgpack_pack_bool(&m_buffer, number.boolValue());
        return;
    }
    switch (number.objCType()) {
    case 'c':
        bk_msgpack_pack_int8(&m_buffer, int8_t(number.longLongValue()));
        return;
    case 's':
        bk_msgpack_pack_int16(&m_buffer, int16_t(number.longLongValue()));
        return;
    case 'i':
    case 'l':
        bk_msgpack_pack_int32(&m_buffer, int32_t(number.longLongValue()));
        return;
    case 'q':
        bk_msgpack_pack_int64(&m_buffer, int64_t(number.longLongValue()));
        return;
    case 'C':
        bk_msgpack_pack_uint8(&m_buffer, uint8_t(number.unsignedLongLongValue()));
        return;
    case 'S':
        bk_msgpack_pack_uint16(&m_buffer, uint16_t(number.unsignedLongLongValue()));
        return;
    case 'I':
    case 'L':
        bk_msgpack_pack_uint32(&m_buffer, uint32_t(number.unsignedLongLongValue()));
        return;
    case 'Q':
        bk_msgpack_pack_uint64(&m_buffer, uint64_t(number.unsignedLongLongValue()));
        return;
    case 'f':
        bk_msgpack_pack_float(&m_buffer, number.floatValue());
        return;
    case 'd':
        bk_msgpack_pack_double(&m_buffer, number.doubleValue());
        return;
    default:
        packNSString(number.stringValue());
        return;
    }
}

void __BKMessagePackPacker::packNSString(const std::string& string)
{
    bk_msgpack_pack_raw(&m_buffer, string.data(), string.size());
}

void __BKMessagePackPacker::packNSData(const BKMessagePackData& data)
{
    if (data.bk_isMessagePack())
        bk_msgpack_append_bytes(&m_buffer, data.bytes(), data.length());
    else
        packNSData(data.data());
}

void __BKMessagePackPacker::packNSData(const Foundation::Data& data)
{
    bk_msgpack_pack_raw(&m_buffer, data.bytes(), data.length());
}

void __BKMessagePackPacker::packNSNull()
{
    bk_msgpack_pack_nil(&m_buffer);
}
