// The SDK's MessagePack facade: Foundation values in, marked data out, and back. Every document
// the SDK stores or sends is made here. Numbers keep the width of their type code (an int is
// always d2 and four bytes, never a fixnum); raws, arrays and maps take the shortest header for
// their length. Any thread may call it: nothing is shared between calls.
#pragma once

#include "sdk/bekloft/BKMessagePackData.h"

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class BKMessagePack {
public:
    // The object's encoding, marked; nil when nothing was written (a marked empty data object)
    // or the buffer could not grow. A null value is NSNull (c0).
    static std::shared_ptr<BKMessagePackData> pack(const Foundation::Value& object);
    // The first encoded value of the bytes (what follows it is ignored); nothing on any error.
    static std::optional<Foundation::Value> unpack(const Foundation::Data& data);
    static std::optional<Foundation::Value> unpack(const void* bytes, size_t length);
    static std::optional<Foundation::Dictionary> unpackDictionary(const Foundation::Data& data);
    static std::optional<Foundation::Array> unpackArray(const Foundation::Data& data);
    // The file's bytes, marked and not checked; nil when the file cannot be read.
    static std::shared_ptr<BKMessagePackData> messagePackWithContentsOfFile(const std::string& path);
    // Five marked bytes: the 32-bit header alone (dd, df or db and the count), whatever the count,
    // so that a writer can patch the count in place later.
    static std::shared_ptr<BKMessagePackData> packArrayHeaderOnly(uint32_t count);
    static std::shared_ptr<BKMessagePackData> packMapHeaderOnly(uint32_t count);
    static std::shared_ptr<BKMessagePackData> packRawHeaderOnly(uint32_t length);

    BKMessagePack() = delete;
};
