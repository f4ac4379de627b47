// The SDK's MessagePack wire layer, in the older form of the format the SDK speaks: strings
// and byte strings share the raw family (fix raw, raw 16, raw 32); there is no str 8, bin or
// extension type. Three sets of plain functions:
// - a writer that appends one wire form at a time to a growable byte buffer;
// - a pull reader that walks a byte range item by item, and a builder on top of it that turns
//   one encoded value into a Foundation value;
// - a scanner that checks bytes arriving in pieces for one whole value without keeping them;
// - (BKMsgPackFD.h) the same forms written to and read from a file descriptor without heap
//   memory, for code that runs after a crash.
// Every multi-byte length, count and number is big-endian.
#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// ---- Writer ---------------------------------------------------------------------------------

// A growable byte buffer: the used bytes are `bytes`, the room reserved for them `capacity`.
// It starts with room for 5 bytes and grows to (capacity + needed) x 1.5 when an append does not
// fit. Once room could not be made the buffer is failed: it is emptied and every later
// operation on it fails too, so whoever owns it answers nil.
struct bk_msgpack_buffer {
    std::vector<uint8_t> bytes;
    uint64_t capacity = 0;
    bool failed = false;

    bk_msgpack_buffer() : bk_msgpack_buffer(5) {}
    // A first block of this many bytes (at least 5), for a writer that knows what it will write.
    explicit bk_msgpack_buffer(size_t initialCapacity);
};

// Each operation makes room first and writes nothing (answering false) when room cannot be
// made.
bool bk_msgpack_reserve(bk_msgpack_buffer* buffer, size_t count);
bool bk_msgpack_pack_nil(bk_msgpack_buffer* buffer);
bool bk_msgpack_pack_bool(bk_msgpack_buffer* buffer, bool value);
bool bk_msgpack_pack_uint8(bk_msgpack_buffer* buffer, uint8_t value);
bool bk_msgpack_pack_uint16(bk_msgpack_buffer* buffer, uint16_t value);
bool bk_msgpack_pack_uint32(bk_msgpack_buffer* buffer, uint32_t value);
bool bk_msgpack_pack_uint64(bk_msgpack_buffer* buffer, uint64_t value);
bool bk_msgpack_pack_int8(bk_msgpack_buffer* buffer, int8_t value);
bool bk_msgpack_pack_int16(bk_msgpack_buffer* buffer, int16_t value);
bool bk_msgpack_pack_int32(bk_msgpack_buffer* buffer, int32_t value);
bool bk_msgpack_pack_int64(bk_msgpack_buffer* buffer, int64_t value);
bool bk_msgpack_pack_float(bk_msgpack_buffer* buffer, float value);
bool bk_msgpack_pack_double(bk_msgpack_buffer* buffer, double value);
// The shortest raw header for the length (fix raw below 32, raw 16 up to 65535, else raw 32),
// then the bytes.
bool bk_msgpack_pack_raw(bk_msgpack_buffer* buffer, const void* bytes, size_t length);
bool bk_msgpack_pack_raw32_header(bk_msgpack_buffer* buffer, uint32_t length);
// Fix array up to 15, array 16 up to 65535, else array 32; maps the same.
bool bk_msgpack_pack_array_header(bk_msgpack_buffer* buffer, uint32_t count);
bool bk_msgpack_pack_array32_header(bk_msgpack_buffer* buffer, uint32_t count);
bool bk_msgpack_pack_map_header(bk_msgpack_buffer* buffer, uint32_t count);
bool bk_msgpack_pack_map32_header(bk_msgpack_buffer* buffer, uint32_t count);
// The bytes as they are, with no header (already-encoded MessagePack).
bool bk_msgpack_append_bytes(bk_msgpack_buffer* buffer, const void* bytes, size_t length);

// ---- Reader ---------------------------------------------------------------------------------

// The kind of the reader's current item.
enum bk_msgpack_kind : int {
    BK_MSGPACK_ERROR = -1,
    BK_MSGPACK_START = 0,
    BK_MSGPACK_NIL = 1,
    BK_MSGPACK_FALSE = 2,
    BK_MSGPACK_TRUE = 3,
    BK_MSGPACK_POSITIVE_FIXNUM = 4,
    BK_MSGPACK_NEGATIVE_FIXNUM = 5,
    BK_MSGPACK_INT8 = 6,
    BK_MSGPACK_UINT8 = 7,
    BK_MSGPACK_INT16 = 8,
    BK_MSGPACK_UINT16 = 9,
    BK_MSGPACK_INT32 = 10,
    BK_MSGPACK_UINT32 = 11,
    BK_MSGPACK_INT64 = 12,
    BK_MSGPACK_UINT64 = 13,
    BK_MSGPACK_FLOAT = 14,
    BK_MSGPACK_DOUBLE = 15,
    BK_MSGPACK_FIXARRAY = 16,
    BK_MSGPACK_ARRAY16 = 17,
    BK_MSGPACK_ARRAY32 = 18,
    BK_MSGPACK_FIXMAP = 19,
    BK_MSGPACK_MAP16 = 20,
    BK_MSGPACK_MAP32 = 21,
    BK_MSGPACK_FIXRAW = 22,
    BK_MSGPACK_RAW16 = 23,
    BK_MSGPACK_RAW32 = 24,
    // Inside a raw's body, after its length was read.
    BK_MSGPACK_RAW_BODY = 25,
};

// Containers nested deeper than this are refused by the builder (nil), so hostile input cannot
// exhaust the stack.
inline constexpr int BKMessagePackMaxDepth = 512;

// The reader's state over bytes the caller keeps alive. `remaining` is the count of bytes from
// the cursor to the end and never passes below zero; `pending` the bytes of the current item
// that the next step skips (its header and fixed-size value, or a raw body's length).
struct bk_msgpack_reader {
    const uint8_t* cursor = nullptr;
    size_t remaining = 0;
    int kind = BK_MSGPACK_START;
    size_t pending = 0;
};

void bk_msgpack_reader_init(bk_msgpack_reader* reader, const void* bytes, size_t length);
// Moves to the next item and answers its kind, or -1 (which sticks).
int bk_msgpack_reader_next(bk_msgpack_reader* reader);
// The current item's value when its kind matches, else 0.
int8_t bk_msgpack_read_fixnum(const bk_msgpack_reader* reader);
int8_t bk_msgpack_read_int8(const bk_msgpack_reader* reader);
int16_t bk_msgpack_read_int16(const bk_msgpack_reader* reader);
int32_t bk_msgpack_read_int32(const bk_msgpack_reader* reader);
int64_t bk_msgpack_read_int64(const bk_msgpack_reader* reader);
uint8_t bk_msgpack_read_uint8(const bk_msgpack_reader* reader);
uint16_t bk_msgpack_read_uint16(const bk_msgpack_reader* reader);
uint32_t bk_msgpack_read_uint32(const bk_msgpack_reader* reader);
uint64_t bk_msgpack_read_uint64(const bk_msgpack_reader* reader);
// The bit patterns of a float and a double.
uint32_t bk_msgpack_read_float(const bk_msgpack_reader* reader);
uint64_t bk_msgpack_read_double(const bk_msgpack_reader* reader);
uint32_t bk_msgpack_read_array_count(const bk_msgpack_reader* reader);
uint32_t bk_msgpack_read_map_count(const bk_msgpack_reader* reader);
// For a raw: answers its length and enters its body (kind 25), or the error kind when the body
// is longer than the bytes left. Any other kind: 0, nothing changes.
uint32_t bk_msgpack_read_raw_length(bk_msgpack_reader* reader);
// In a raw body that fits: its first byte; else nullptr.
const uint8_t* bk_msgpack_raw_bytes(const bk_msgpack_reader* reader);
// Builds the next value (containers recursively); nothing on any error. Raws become strings,
// or the data's description text when they are not UTF-8; map keys that are not strings are
// keyed by their text.
std::optional<Foundation::Value> bk_msgpack_build_object(bk_msgpack_reader* reader);

// ---- Scanner --------------------------------------------------------------------------------

// Checks bytes that arrive in pieces (a file read in blocks, an inflating stream) for exactly one
// value of the forms above, keeping none of them: only the current item's header, the raw body
// bytes still to skip, and how many items each open container still waits for. Containers nested
// deeper than `maxDepth` fail it, so hostile bytes cannot make the list grow without end.
struct bk_msgpack_scanner {
    std::vector<uint64_t> expected; // per open container, innermost last
    uint8_t header[9] = {};
    size_t headerLength = 0;
    uint64_t body = 0;
    size_t maxDepth = 0;
    bool complete = false;
    bool failed = false;
};

void bk_msgpack_scanner_init(bk_msgpack_scanner* scanner, size_t maxDepth);
// False once the bytes so far are not the start of one value (bytes after a whole value too).
bool bk_msgpack_scanner_feed(bk_msgpack_scanner* scanner, const void* bytes, size_t length);
// True when the bytes fed are exactly one whole value.
bool bk_msgpack_scanner_complete(const bk_msgpack_scanner* scanner);
