#include "demo/bekloft/MsgpackValue.h"

#include <string>

namespace Demo::Beta {

namespace {

constexpr int MaxDepth = 64;

std::optional<Foundation::Value> toValue(const msgpack_object& object, int depth)
{
    if (depth > MaxDepth)
        return std::nullopt;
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
        for (uint32_t i = 0; i < object.via.array.size; ++i) {
            auto item = toValue(object.via.array.ptr[i], depth + 1);
            if (!item)
                return std::nullopt;
            array.push_back(std::move(*item));
        }
        return Foundation::Value(std::move(array));
    }
    case MSGPACK_OBJECT_MAP: {
        Foundation::Dictionary dictionary;
        for (uint32_t i = 0; i < object.via.map.size; ++i) {
            const auto& pair = object.via.map.ptr[i];
            if (pair.key.type != MSGPACK_OBJECT_STR)
                return std::nullopt;
            auto item = toValue(pair.val, depth + 1);
            if (!item)
                return std::nullopt;
            dictionary.set(std::string(pair.key.via.str.ptr, pair.key.via.str.size), std::move(*item));
        }
        return Foundation::Value(std::move(dictionary));
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<Foundation::Value> valueOf(const msgpack_object& object)
{
    return toValue(object, 0);
}

} // namespace Demo::Beta
