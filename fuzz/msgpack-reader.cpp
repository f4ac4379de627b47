// The beta SDK's MessagePack reader on any bytes: the pull reader walks them to the end without
// reading past them; whatever the builder accepts packs again into bytes that it reads back as
// the same value, and that an independent decoder (msgpack-c) reads as that value too. The
// scanner, fed the bytes in two pieces, accepts exactly the bytes that hold one whole value (no
// deeper than msgpack-c goes), and msgpack-c reads what it accepts.
#include "fuzz/FuzzSupport.h"

#include "sdk/bekloft/BKMessagePack.h"
#include "sdk/bekloft/BKMsgPack.h"

#include <msgpack.h>

#include <cstddef>
#include <cstdint>

namespace {

// msgpack-c's own unpacker stops at 32 nested containers.
constexpr int MsgpackCDepth = 32;

int depthOf(const Foundation::Value& value)
{
    int deepest = 0;
    if (value.isArray())
        for (const auto& item : value.array())
            deepest = std::max(deepest, depthOf(item));
    else if (value.isDictionary())
        for (const auto& entry : value.dictionary())
            deepest = std::max(deepest, depthOf(entry.second));
    else
        return 0;
    return deepest + 1;
}

// What msgpack-c makes of the bytes matches the value, compared loosely (its integers have no
// width of their own, its floats are doubles).
bool matches(const msgpack_object& object, const Foundation::Value& value)
{
    switch (object.type) {
    case MSGPACK_OBJECT_NIL:
        return value.isNull();
    case MSGPACK_OBJECT_BOOLEAN:
        return value.isBool() && value.boolValue() == bool(object.via.boolean);
    case MSGPACK_OBJECT_POSITIVE_INTEGER:
        return value.isInteger() && value.unsignedLongLongValue() == object.via.u64;
    case MSGPACK_OBJECT_NEGATIVE_INTEGER:
        return value.isInteger() && value.longLongValue() == object.via.i64;
    case MSGPACK_OBJECT_FLOAT32:
    case MSGPACK_OBJECT_FLOAT64:
        return value.isReal() && (value.doubleValue() == object.via.f64 ||
                                  (std::isnan(value.doubleValue()) && std::isnan(object.via.f64)));
    case MSGPACK_OBJECT_STR:
        return value.isString() &&
               value.string() == std::string_view(object.via.str.ptr, object.via.str.size);
    case MSGPACK_OBJECT_ARRAY:
        if (!value.isArray() || value.array().size() != object.via.array.size)
            return false;
        for (uint32_t i = 0; i < object.via.array.size; ++i)
            if (!matches(object.via.array.ptr[i], value.array()[i]))
                return false;
        return true;
    case MSGPACK_OBJECT_MAP:
        if (!value.isDictionary() || value.dictionary().size() != object.via.map.size)
            return false;
        for (uint32_t i = 0; i < object.via.map.size; ++i) {
            const auto& pair = object.via.map.ptr[i];
            if (pair.key.type != MSGPACK_OBJECT_STR)
                return false;
            const auto* entry =
                value.dictionary().find(std::string_view(pair.key.via.str.ptr, pair.key.via.str.size));
            if (!entry || !matches(pair.val, *entry))
                return false;
        }
        return true;
    default:
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bk_msgpack_reader walker;
    bk_msgpack_reader_init(&walker, data, size);
    while (true) {
        int kind = bk_msgpack_reader_next(&walker);
        if (kind < 0)
            break;
        if (kind >= BK_MSGPACK_FIXRAW && kind <= BK_MSGPACK_RAW32) {
            uint32_t length = bk_msgpack_read_raw_length(&walker);
            if (const uint8_t* body = bk_msgpack_raw_bytes(&walker)) {
                volatile uint8_t last = length ? body[length - 1] : 0;
                (void)last;
            }
        }
        if (walker.remaining > size)
            Fuzz::fail("the reader counts more bytes than it was given");
    }

    bk_msgpack_scanner scanner;
    bk_msgpack_scanner_init(&scanner, MsgpackCDepth);
    size_t cut = size > 0 ? data[size - 1] % (size + 1) : 0;
    bk_msgpack_scanner_feed(&scanner, data, cut);
    bk_msgpack_scanner_feed(&scanner, data + cut, size - cut);
    bool scanned = bk_msgpack_scanner_complete(&scanner);
    bk_msgpack_reader reader;
    bk_msgpack_reader_init(&reader, data, size);
    auto whole = bk_msgpack_build_object(&reader);
    bool fills = whole && reader.remaining == reader.pending && depthOf(*whole) <= MsgpackCDepth;
    // The builder refuses container keys, so only its acceptance speaks for the scanner.
    if (fills && !scanned)
        Fuzz::fail("the scanner refuses one value");
    if (scanned) {
        // Every count is backed by bytes here, so msgpack-c sizes nothing beyond them.
        msgpack_unpacked result;
        msgpack_unpacked_init(&result);
        size_t offset = 0;
        auto status = msgpack_unpack_next(&result, reinterpret_cast<const char*>(data), size, &offset);
        bool same = status == MSGPACK_UNPACK_SUCCESS && offset == size;
        msgpack_unpacked_destroy(&result);
        if (!same)
            Fuzz::fail("the scanner accepts bytes that msgpack-c does not read as one value");
    }

    auto value = BKMessagePack::unpack(data, size);
    if (!value)
        return 0;
    auto packed = BKMessagePack::pack(*value);
    if (!packed)
        Fuzz::fail("an accepted value does not pack", value->description());
    auto reread = BKMessagePack::unpack(packed->data());
    if (!reread)
        Fuzz::fail("packed bytes do not read back", value->description());
    Fuzz::expectSameValue(*value, *reread, Fuzz::Numbers::KeepKind, "a packed value reads back changed");

    if (depthOf(*value) <= MsgpackCDepth) {
        msgpack_unpacked result;
        msgpack_unpacked_init(&result);
        size_t offset = 0;
        auto status = msgpack_unpack_next(&result, reinterpret_cast<const char*>(packed->bytes()),
                                          packed->length(), &offset);
        bool same =
            status == MSGPACK_UNPACK_SUCCESS && offset == packed->length() && matches(result.data, *value);
        msgpack_unpacked_destroy(&result);
        if (!same)
            Fuzz::fail("msgpack-c reads the packed bytes differently", value->description());
    }
    return 0;
}
