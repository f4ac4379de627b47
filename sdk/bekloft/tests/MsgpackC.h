// Reads the SDK's documents back with an independent decoder (msgpack-c), so a test checks the
// bytes against the format rather than against our own reader. The result is a Foundation
// value: maps keep their order, integers keep their sign, raws become strings.
#pragma once

#include "platform/foundation/Value.h"

#include <msgpack.h>

#include <optional>
#include <string>

namespace BekloftTesting {

inline Foundation::Value fromMsgpackObject(const msgpack_object& object)
{
    switch (object.type) {
    case MSGPACK_OBJECT_NIL:
        return Foundation::Value();
    case MSGPACK_OBJECT_BOOLEAN:
        return Foundation::Value(bool(object.via.boolean));
    case MSGPACK_OBJECT_POSITIVE_INTEGER:
        return Foundation::Value(static_cast<unsigned long long>(object.via.u64));
    case MSGPACK_OBJECT_NEGATIVE_INTEGER:
        return Foundation::Value(static_cast<long long>(object.via.i64));
    case MSGPACK_OBJECT_FLOAT32:
        return Foundation::Value(float(object.via.f64));
    case MSGPACK_OBJECT_FLOAT64:
        return Foundation::Value(object.via.f64);
    case MSGPACK_OBJECT_STR:
        return Foundation::Value(std::string(object.via.str.ptr, object.via.str.size));
    case MSGPACK_OBJECT_BIN:
        return Foundation::Value(std::string(object.via.bin.ptr, object.via.bin.size));
    case MSGPACK_OBJECT_ARRAY: {
        Foundation::Array array;
        for (uint32_t i = 0; i < object.via.array.size; ++i)
            array.push_back(fromMsgpackObject(object.via.array.ptr[i]));
        return Foundation::Value(std::move(array));
    }
    case MSGPACK_OBJECT_MAP: {
        Foundation::Dictionary dictionary;
        for (uint32_t i = 0; i < object.via.map.size; ++i) {
            const auto& pair = object.via.map.ptr[i];
            std::string key = pair.key.type == MSGPACK_OBJECT_STR
                                  ? std::string(pair.key.via.str.ptr, pair.key.via.str.size)
                                  : fromMsgpackObject(pair.key).stringValue();
            dictionary.set(std::move(key), fromMsgpackObject(pair.val));
        }
        return Foundation::Value(std::move(dictionary));
    }
    default:
        return Foundation::Value("<unexpected msgpack type>");
    }
}

// The one document the bytes hold, decoded by msgpack-c; nothing when msgpack-c refuses it or
// when bytes are left over after it.
inline std::optional<Foundation::Value> decodeWithMsgpackC(const void* bytes, size_t length)
{
    msgpack_unpacked result;
    msgpack_unpacked_init(&result);
    size_t offset = 0;
    auto status = msgpack_unpack_next(&result, static_cast<const char*>(bytes), length, &offset);
    std::optional<Foundation::Value> value;
    if (status == MSGPACK_UNPACK_SUCCESS && offset == length)
        value = fromMsgpackObject(result.data);
    msgpack_unpacked_destroy(&result);
    return value;
}

inline std::optional<Foundation::Value> decodeWithMsgpackC(const std::string& bytes)
{
    return decodeWithMsgpackC(bytes.data(), bytes.size());
}

} // namespace BekloftTesting
