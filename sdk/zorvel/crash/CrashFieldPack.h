// The crash report's field encoder: one Protocol Buffers field at a time, written through an
// async_file without allocating, so a fatal-signal handler can write a report. A nested message
// is written as its tag and length; the caller writes its fields right after, and learns the
// length by running the same section writer once without a file (every call answers the bytes
// the field takes whether or not a file is given).
#pragma once

#include "platform/foundation/Error.h"
#include "platform/system/AsyncSafe.h"

#include <cstdint>
#include <string>

// Field types, numbered as protobuf-c numbers them.
enum crash_field_type : int {
    CRASH_TYPE_INT32 = 0,
    CRASH_TYPE_SINT32 = 1,
    CRASH_TYPE_SFIXED32 = 2,
    CRASH_TYPE_INT64 = 3,
    CRASH_TYPE_SINT64 = 4,
    CRASH_TYPE_SFIXED64 = 5,
    CRASH_TYPE_UINT32 = 6,
    CRASH_TYPE_FIXED32 = 7,
    CRASH_TYPE_UINT64 = 8,
    CRASH_TYPE_FIXED64 = 9,
    CRASH_TYPE_FLOAT = 10,
    CRASH_TYPE_DOUBLE = 11,
    CRASH_TYPE_BOOL = 12,
    CRASH_TYPE_ENUM = 13,
    CRASH_TYPE_STRING = 14,
    CRASH_TYPE_BYTES = 15,
    CRASH_TYPE_MESSAGE = 16,
};

// The value of a bytes field: a length and the bytes.
struct crash_bytes {
    uint32_t len;
    const void* data;
};

// Encodes one field and answers the bytes it takes; with a null file it only counts. `value`
// points at: int32_t, uint32_t (uint32 and enum, and a message's size), int64_t/uint64_t, a
// one-byte bool, 4 or 8 raw bytes for the fixed types, a NUL-terminated text for a string, a
// crash_bytes for bytes. A type above 16 is a programming error and aborts.
size_t crash_field_pack(async_file* file, uint32_t field, int type, const void* value);

// The size of the varint of a value (1 to 10 bytes).
size_t crash_varint_size(uint64_t value);

inline constexpr const char* CrashReporterErrorDomain = "CrashReporterErrorDomain";

// Error codes of the crash reporter's methods.
enum CrashReporterError : int64_t {
    CrashReporterErrorUnknown = 0,
    CrashReporterErrorOperatingSystem = 1,
    CrashReporterErrorCrashReportInvalid = 2,
};

// Stores an error of CrashReporterErrorDomain with the description and, when given, the
// underlying error; does nothing when `error` is null.
void crash_populate_error(Foundation::ErrorPtr* error, int64_t code, const std::string& description,
                          const Foundation::ErrorPtr& underlying = nullptr);
// Code 1 with an underlying error of the POSIX domain whose code is the errno value.
void crash_populate_posix_error(Foundation::ErrorPtr* error, int errnoValue, const std::string& description);
