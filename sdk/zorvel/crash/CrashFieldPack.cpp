#include "sdk/zorvel/crash/CrashFieldPack.h"

#include <cstdlib>

namespace {

enum WireType : uint32_t { WireVarint = 0, WireFixed64 = 1, WireLength = 2, WireFixed32 = 5 };

size_t putVarint(uint8_t* out, uint64_t value)
{
    size_t count = 0;
    while (value >= 0x80) {
        out[count++] = uint8_t(value | 0x80);
        value >>= 7;
    }
    out[count++] = uint8_t(value);
    return count;
}

template <class T> T readValue(const void* value)
{
    T result;
    async_memcpy(&result, value, sizeof(T));
    return result;
}

} // namespace

size_t crash_varint_size(uint64_t value)
{
    size_t count = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++count;
    }
    return count;
}

size_t crash_field_pack(async_file* file, uint32_t field, int type, const void* value)
{
    // A tag (up to 10 bytes once the field number passes 2^29 - 1) and a value of at most 10.
    uint8_t scratch[20];
    const void* data = nullptr;
    size_t dataLength = 0;
    uint32_t wire = WireVarint;
    switch (type) {
    case CRASH_TYPE_SFIXED32:
    case CRASH_TYPE_FIXED32:
    case CRASH_TYPE_FLOAT:
        wire = WireFixed32;
        break;
    case CRASH_TYPE_SFIXED64:
    case CRASH_TYPE_FIXED64:
    case CRASH_TYPE_DOUBLE:
        wire = WireFixed64;
        break;
    case CRASH_TYPE_STRING:
    case CRASH_TYPE_BYTES:
    case CRASH_TYPE_MESSAGE:
        wire = WireLength;
        break;
    case CRASH_TYPE_INT32:
    case CRASH_TYPE_SINT32:
    case CRASH_TYPE_INT64:
    case CRASH_TYPE_SINT64:
    case CRASH_TYPE_UINT32:
    case CRASH_TYPE_UINT64:
    case CRASH_TYPE_BOOL:
    case CRASH_TYPE_ENUM:
        break;
    default:
        std::abort();
    }
    size_t head = putVarint(scratch, (uint64_t(field) << 3) | wire);
    switch (type) {
    case CRASH_TYPE_INT32:
        // Sign-extended to 64 bits: a negative value takes ten bytes.
        head += putVarint(scratch + head, uint64_t(int64_t(readValue<int32_t>(value))));
        break;
    case CRASH_TYPE_SINT32: {
        int32_t n = readValue<int32_t>(value);
        head += putVarint(scratch + head, uint32_t((uint32_t(n) << 1) ^ uint32_t(n >> 31)));
        break;
    }
    case CRASH_TYPE_UINT32:
    case CRASH_TYPE_ENUM:
        head += putVarint(scratch + head, readValue<uint32_t>(value));
        break;
    case CRASH_TYPE_INT64:
    case CRASH_TYPE_UINT64:
        head += putVarint(scratch + head, readValue<uint64_t>(value));
        break;
    case CRASH_TYPE_SINT64: {
        int64_t n = readValue<int64_t>(value);
        head += putVarint(scratch + head, (uint64_t(n) << 1) ^ uint64_t(n >> 63));
        break;
    }
    case CRASH_TYPE_BOOL:
        scratch[head++] = readValue<uint8_t>(value);
        break;
    case CRASH_TYPE_SFIXED32:
    case CRASH_TYPE_FIXED32:
    case CRASH_TYPE_FLOAT:
        async_memcpy(scratch + head, value, 4);
        head += 4;
        break;
    case CRASH_TYPE_SFIXED64:
    case CRASH_TYPE_FIXED64:
    case CRASH_TYPE_DOUBLE:
        async_memcpy(scratch + head, value, 8);
        head += 8;
        break;
    case CRASH_TYPE_STRING:
        data = value;
        dataLength = async_strlen(static_cast<const char*>(value));
        head += putVarint(scratch + head, dataLength);
        break;
    case CRASH_TYPE_BYTES: {
        auto bytes = readValue<crash_bytes>(value);
        data = bytes.data;
        dataLength = bytes.len;
        head += putVarint(scratch + head, dataLength);
        break;
    }
    case CRASH_TYPE_MESSAGE:
        head += putVarint(scratch + head, readValue<uint32_t>(value));
        break;
    }
    if (file != nullptr) {
        // A refused piece is simply missing: the writer sizes what it writes beforehand.
        async_file_write(file, scratch, head);
        if (dataLength > 0)
            async_file_write(file, data, dataLength);
    }
    return head + dataLength;
}

void crash_populate_error(Foundation::ErrorPtr* error, int64_t code, const std::string& description,
                          const Foundation::ErrorPtr& underlying)
{
    if (error == nullptr)
        return;
    Foundation::Dictionary userInfo;
    userInfo.set(Foundation::LocalizedDescriptionKey, description);
    if (underlying)
        userInfo.set(Foundation::UnderlyingErrorKey, Foundation::Value(underlying));
    *error = Foundation::Error::create(CrashReporterErrorDomain, code, std::move(userInfo));
}

void crash_populate_posix_error(Foundation::ErrorPtr* error, int errnoValue, const std::string& description)
{
    crash_populate_error(error, CrashReporterErrorOperatingSystem, description,
                         Foundation::Error::create(Foundation::POSIXErrorDomain, errnoValue));
}
