#include "sdk/bekloft/BKMsgPack.h"

#include "sdk/bekloft/detail/BKBigEndian.h"

#include "platform/foundation/String.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace {

using BKDetail::loadBigEndian;
using BKDetail::storeBigEndian;

bool appendRaw(bk_msgpack_buffer* buffer, const void* bytes, size_t length)
{
    if (!bk_msgpack_reserve(buffer, length))
        return false;
    const auto* begin = static_cast<const uint8_t*>(bytes);
    buffer->bytes.insert(buffer->bytes.end(), begin, begin + length);
    return true;
}

// One header byte and a big-endian value, written in one append.
template <class T> bool packTyped(bk_msgpack_buffer* buffer, uint8_t type, T value)
{
    uint8_t out[1 + sizeof(T)];
    out[0] = type;
    storeBigEndian(out + 1, value);
    return appendRaw(buffer, out, sizeof out);
}

bool packSized(bk_msgpack_buffer* buffer, uint32_t count, uint8_t fixBase, uint32_t fixLimit, uint8_t type16,
               uint8_t type32)
{
    if (count <= fixLimit) {
        uint8_t header = uint8_t(fixBase + count);
        return appendRaw(buffer, &header, 1);
    }
    if (count <= 0xffff)
        return packTyped(buffer, type16, uint16_t(count));
    return packTyped(buffer, type32, count);
}

} // namespace

bk_msgpack_buffer::bk_msgpack_buffer(size_t initialCapacity)
{
    capacity = std::max<size_t>(initialCapacity, 5);
    bytes.reserve(capacity);
}

bool bk_msgpack_reserve(bk_msgpack_buffer* buffer, size_t count)
{
    if (buffer->failed)
        return false;
    uint64_t used = buffer->bytes.size();
    if (count <= buffer->capacity - used)
        return true;
    double grown = (double(buffer->capacity) + double(count)) * 1.5;
    try {
        if (grown >= double(buffer->bytes.max_size()))
            throw std::bad_alloc();
        uint64_t capacity = uint64_t(grown);
        buffer->bytes.reserve(capacity);
        buffer->capacity = capacity;
        return true;
    } catch (const std::exception&) {
        buffer->failed = true;
        std::vector<uint8_t>().swap(buffer->bytes);
        buffer->capacity = 0;
        return false;
    }
}

bool bk_msgpack_pack_nil(bk_msgpack_buffer* buffer)
{
    uint8_t byte = 0xc0;
    return appendRaw(buffer, &byte, 1);
}

bool bk_msgpack_pack_bool(bk_msgpack_buffer* buffer, bool value)
{
    uint8_t byte = value ? 0xc3 : 0xc2;
    return appendRaw(buffer, &byte, 1);
}

bool bk_msgpack_pack_uint8(bk_msgpack_buffer* buffer, uint8_t value)
{
    return packTyped(buffer, 0xcc, value);
}
bool bk_msgpack_pack_uint16(bk_msgpack_buffer* buffer, uint16_t value)
{
    return packTyped(buffer, 0xcd, value);
}
bool bk_msgpack_pack_uint32(bk_msgpack_buffer* buffer, uint32_t value)
{
    return packTyped(buffer, 0xce, value);
}
bool bk_msgpack_pack_uint64(bk_msgpack_buffer* buffer, uint64_t value)
{
    return packTyped(buffer, 0xcf, value);
}
bool bk_msgpack_pack_int8(bk_msgpack_buffer* buffer, int8_t value)
{
    return packTyped(buffer, 0xd0, value);
}
bool bk_msgpack_pack_int16(bk_msgpack_buffer* buffer, int16_t value)
{
    return packTyped(buffer, 0xd1, value);
}
bool bk_msgpack_pack_int32(bk_msgpack_buffer* buffer, int32_t value)
{
    return packTyped(buffer, 0xd2, value);
}
bool bk_msgpack_pack_int64(bk_msgpack_buffer* buffer, int64_t value)
{
    return packTyped(buffer, 0xd3, value);
}
bool bk_msgpack_pack_float(bk_msgpack_buffer* buffer, float value)
{
    return packTyped(buffer, 0xca, std::bit_cast<uint32_t>(value));
}
bool bk_msgpack_pack_double(bk_msgpack_buffer* buffer, double value)
{
    return packTyped(buffer, 0xcb, std::bit_cast<uint64_t>(value));
}

bool bk_msgpack_pack_raw(bk_msgpack_buffer* buffer, const void* bytes, size_t length)
{
    if (length > UINT32_MAX)
        return false;
    uint8_t header[5];
    size_t headerLength;
    if (length <= 31) {
        header[0] = uint8_t(0xa0 + length);
        headerLength = 1;
    } else if (length <= 0xffff) {
        header[0] = 0xda;
        storeBigEndian(header + 1, uint16_t(length));
        headerLength = 3;
    } else {
        header[0] = 0xdb;
        storeBigEndian(header + 1, uint32_t(length));
        headerLength = 5;
    }
    // One reservation for the header and the body, so a long raw grows the block once.
    if (!bk_msgpack_reserve(buffer, headerLength + length))
        return false;
    const auto* body = static_cast<const uint8_t*>(bytes);
    buffer->bytes.insert(buffer->bytes.end(), header, header + headerLength);
    buffer->bytes.insert(buffer->bytes.end(), body, body + length);
    return true;
}

bool bk_msgpack_pack_raw32_header(bk_msgpack_buffer* buffer, uint32_t length)
{
    return packTyped(buffer, 0xdb, length);
}

bool bk_msgpack_pack_array_header(bk_msgpack_buffer* buffer, uint32_t count)
{
    return packSized(buffer, count, 0x90, 15, 0xdc, 0xdd);
}

bool bk_msgpack_pack_array32_header(bk_msgpack_buffer* buffer, uint32_t count)
{
    return packTyped(buffer, 0xdd, count);
}

bool bk_msgpack_pack_map_header(bk_msgpack_buffer* buffer, uint32_t count)
{
    return packSized(buffer, count, 0x80, 15, 0xde, 0xdf);
}

bool bk_msgpack_pack_map32_header(bk_msgpack_buffer* buffer, uint32_t count)
{
    return packTyped(buffer, 0xdf, count);
}

bool bk_msgpack_append_bytes(bk_msgpack_buffer* buffer, const void* bytes, size_t length)
{
    return appendRaw(buffer, bytes, length);
}

// ---- Reader ---------------------------------------------------------------------------------

namespace {

// The kind and the bytes of header and fixed-size value for a first byte; kind -1 for a byte
// that is no form.
struct FormInfo {
    int kind;
    uint8_t pending;
};

constexpr FormInfo formOf(uint8_t byte)
{
    if (byte <= 0x7f)
        return {BK_MSGPACK_POSITIVE_FIXNUM, 1};
    if (byte >= 0xe0)
        return {BK_MSGPACK_NEGATIVE_FIXNUM, 1};
    if (byte >= 0xa0 && byte <= 0xbf)
        return {BK_MSGPACK_FIXRAW, 1};
    if (byte >= 0x90 && byte <= 0x9f)
        return {BK_MSGPACK_FIXARRAY, 1};
    if (byte >= 0x80 && byte <= 0x8f)
        return {BK_MSGPACK_FIXMAP, 1};
    switch (byte) {
    case 0xc0:
        return {BK_MSGPACK_NIL, 1};
    case 0xc2:
        return {BK_MSGPACK_FALSE, 1};
    case 0xc3:
        return {BK_MSGPACK_TRUE, 1};
    case 0xcc:
        return {BK_MSGPACK_UINT8, 2};
    case 0xcd:
        return {BK_MSGPACK_UINT16, 3};
    case 0xce:
        return {BK_MSGPACK_UINT32, 5};
    case 0xcf:
        return {BK_MSGPACK_UINT64, 9};
    case 0xd0:
        return {BK_MSGPACK_INT8, 2};
    case 0xd1:
        return {BK_MSGPACK_INT16, 3};
    case 0xd2:
        return {BK_MSGPACK_INT32, 5};
    case 0xd3:
        return {BK_MSGPACK_INT64, 9};
    case 0xca:
        return {BK_MSGPACK_FLOAT, 5};
    case 0xcb:
        return {BK_MSGPACK_DOUBLE, 9};
    case 0xda:
        return {BK_MSGPACK_RAW16, 3};
    case 0xdb:
        return {BK_MSGPACK_RAW32, 5};
    case 0xdc:
        return {BK_MSGPACK_ARRAY16, 3};
    case 0xdd:
        return {BK_MSGPACK_ARRAY32, 5};
    case 0xde:
        return {BK_MSGPACK_MAP16, 3};
    case 0xdf:
        return {BK_MSGPACK_MAP32, 5};
    default:
        return {BK_MSGPACK_ERROR, 0};
    }
}

struct FormTable {
    FormInfo forms[256];
    constexpr FormTable() : forms()
    {
        for (int byte = 0; byte < 256; ++byte)
            forms[byte] = formOf(uint8_t(byte));
    }
};

constexpr FormTable s_forms;

void failReader(bk_msgpack_reader* reader)
{
    reader->kind = BK_MSGPACK_ERROR;
    reader->pending = 0;
}

template <class U> U valueIf(const bk_msgpack_reader* reader, int kind)
{
    return reader->kind == kind ? loadBigEndian<U>(reader->cursor + 1) : U(0);
}

} // namespace

void bk_msgpack_reader_init(bk_msgpack_reader* reader, const void* bytes, size_t length)
{
    reader->cursor = static_cast<const uint8_t*>(bytes);
    reader->remaining = length;
    reader->kind = BK_MSGPACK_START;
    reader->pending = 0;
}

int bk_msgpack_reader_next(bk_msgpack_reader* reader)
{
    if (reader->kind == BK_MSGPACK_ERROR || reader->remaining == 0)
        return BK_MSGPACK_ERROR;
    // Every step checked that its pending bytes were there, so this never passes the end; the
    // test keeps `remaining` from wrapping should that ever change.
    if (reader->pending > reader->remaining) {
        failReader(reader);
        return BK_MSGPACK_ERROR;
    }
    reader->cursor += reader->pending;
    reader->remaining -= reader->pending;
    reader->pending = 0;
    if (reader->remaining == 0) {
        failReader(reader);
        return BK_MSGPACK_ERROR;
    }
    FormInfo form = s_forms.forms[*reader->cursor];
    if (form.kind == BK_MSGPACK_ERROR || reader->remaining < form.pending) {
        failReader(reader);
        return BK_MSGPACK_ERROR;
    }
    reader->kind = form.kind;
    reader->pending = form.pending;
    return form.kind;
}

int8_t bk_msgpack_read_fixnum(const bk_msgpack_reader* reader)
{
    if (reader->kind == BK_MSGPACK_POSITIVE_FIXNUM || reader->kind == BK_MSGPACK_NEGATIVE_FIXNUM)
        return int8_t(*reader->cursor);
    return 0;
}

int8_t bk_msgpack_read_int8(const bk_msgpack_reader* reader)
{
    return int8_t(valueIf<uint8_t>(reader, BK_MSGPACK_INT8));
}
int16_t bk_msgpack_read_int16(const bk_msgpack_reader* reader)
{
    return int16_t(valueIf<uint16_t>(reader, BK_MSGPACK_INT16));
}
int32_t bk_msgpack_read_int32(const bk_msgpack_reader* reader)
{
    return int32_t(valueIf<uint32_t>(reader, BK_MSGPACK_INT32));
}
int64_t bk_msgpack_read_int64(const bk_msgpack_reader* reader)
{
    return int64_t(valueIf<uint64_t>(reader, BK_MSGPACK_INT64));
}
uint8_t bk_msgpack_read_uint8(const bk_msgpack_reader* reader)
{
    return valueIf<uint8_t>(reader, BK_MSGPACK_UINT8);
}
uint16_t bk_msgpack_read_uint16(const bk_msgpack_reader* reader)
{
    return valueIf<uint16_t>(reader, BK_MSGPACK_UINT16);
}
uint32_t bk_msgpack_read_uint32(const bk_msgpack_reader* reader)
{
    return valueIf<uint32_t>(reader, BK_MSGPACK_UINT32);
}
uint64_t bk_msgpack_read_uint64(const bk_msgpack_reader* reader)
{
    return valueIf<uint64_t>(reader, BK_MSGPACK_UINT64);
}
uint32_t bk_msgpack_read_float(const bk_msgpack_reader* reader)
{
    return valueIf<uint32_t>(reader, BK_MSGPACK_FLOAT);
}
uint64_t bk_msgpack_read_double(const bk_msgpack_reader* reader)
{
    return valueIf<uint64_t>(reader, BK_MSGPACK_DOUBLE);
}

uint32_t bk_msgpack_read_array_count(const bk_msgpack_reader* reader)
{
    switch (reader->kind) {
    case BK_MSGPACK_FIXARRAY:
        return *reader->cursor & 0x0f;
    case BK_MSGPACK_ARRAY16:
        return loadBigEndian<uint16_t>(reader->cursor + 1);
    case BK_MSGPACK_ARRAY32:
        return loadBigEndian<uint32_t>(reader->cursor + 1);
    default:
        return 0;
    }
}

uint32_t bk_msgpack_read_map_count(const bk_msgpack_reader* reader)
{
    switch (reader->kind) {
    case BK_MSGPACK_FIXMAP:
        return *reader->cursor & 0x0f;
    case BK_MSGPACK_MAP16:
        return loadBigEndian<uint16_t>(reader->cursor + 1);
    case BK_MSGPACK_MAP32:
        return loadBigEndian<uint32_t>(reader->cursor + 1);
    default:
        return 0;
    }
}

uint32_t bk_msgpack_read_raw_length(bk_msgpack_reader* reader)
{
    uint32_t length;
    switch (reader->kind) {
    case BK_MSGPACK_FIXRAW:
        length = *reader->cursor & 0x1f;
        break;
    case BK_MSGPACK_RAW16:
        length = loadBigEndian<uint16_t>(reader->cursor + 1);
        break;
    case BK_MSGPACK_RAW32:
        length = loadBigEndian<uint32_t>(reader->cursor + 1);
        break;
    default:
        return 0;
    }
    reader->cursor += reader->pending;
    reader->remaining -= reader->pending;
    if (reader->remaining >= length) {
        reader->kind = BK_MSGPACK_RAW_BODY;
        reader->pending = length;
    } else {
        failReader(reader);
    }
    return length;
}

const uint8_t* bk_msgpack_raw_bytes(const bk_msgpack_reader* reader)
{
    if (reader->kind == BK_MSGPACK_RAW_BODY && reader->remaining >= reader->pending)
        return reader->cursor;
    return nullptr;
}

namespace {

using Foundation::Value;

std::optional<Value> buildValue(bk_msgpack_reader* reader, int depth);

std::optional<Value> buildArray(bk_msgpack_reader* reader, int depth)
{
    if (depth > BKMessagePackMaxDepth)
        return std::nullopt;
    uint32_t count = bk_msgpack_read_array_count(reader);
    Foundation::Array array;
    // Every element takes at least one byte, so what remains bounds what a true count can be.
    array.reserve(std::min<size_t>(count, reader->remaining - reader->pending));
    for (uint32_t i = 0; i < count; ++i) {
        auto element = buildValue(reader, depth);
        if (!element)
            return std::nullopt;
        array.push_back(std::move(*element));
    }
    return Value(std::move(array));
}

std::optional<Value> buildMap(bk_msgpack_reader* reader, int depth)
{
    if (depth > BKMessagePackMaxDepth)
        return std::nullopt;
    uint32_t count = bk_msgpack_read_map_count(reader);
    std::vector<Foundation::Dictionary::Entry> entries;
    // A pair takes at least two bytes.
    entries.reserve(std::min<size_t>(count, (reader->remaining - reader->pending) / 2));
    for (uint32_t i = 0; i < count; ++i) {
        auto key = buildValue(reader, depth);
        // Keys are texts here: a scalar key is keyed by its text, a container key refuses the map
        // (the text of nested container keys grows with every level's quoting, past any memory).
        if (!key || key->isArray() || key->isDictionary())
            return std::nullopt;
        auto value = buildValue(reader, depth);
        if (!value)
            return std::nullopt;
        std::string name = key->isString() ? key->string() : key->stringValue();
        entries.emplace_back(std::move(name), std::move(*value));
    }
    return Value(Foundation::Dictionary(std::move(entries)));
}

std::optional<Value> buildRaw(bk_msgpack_reader* reader)
{
    uint32_t length = bk_msgpack_read_raw_length(reader);
    const uint8_t* bytes = bk_msgpack_raw_bytes(reader);
    if (!bytes)
        return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(bytes), length);
    if (Foundation::isValidUTF8(text))
        return Value(std::string(text));
    return Value(Foundation::Data(bytes, length).description());
}

std::optional<Value> buildValue(bk_msgpack_reader* reader, int depth)
{
    int kind = bk_msgpack_reader_next(reader);
    switch (kind) {
    case BK_MSGPACK_NIL:
        return Value();
    case BK_MSGPACK_FALSE:
        return Value(false);
    case BK_MSGPACK_TRUE:
        return Value(true);
    case BK_MSGPACK_POSITIVE_FIXNUM:
    case BK_MSGPACK_NEGATIVE_FIXNUM:
        return Value(static_cast<signed char>(bk_msgpack_read_fixnum(reader)));
    case BK_MSGPACK_INT8:
        return Value(static_cast<signed char>(bk_msgpack_read_int8(reader)));
    case BK_MSGPACK_UINT8:
        return Value(static_cast<unsigned char>(bk_msgpack_read_uint8(reader)));
    case BK_MSGPACK_INT16:
        return Value(static_cast<short>(bk_msgpack_read_int16(reader)));
    case BK_MSGPACK_UINT16:
        return Value(static_cast<unsigned short>(bk_msgpack_read_uint16(reader)));
    case BK_MSGPACK_INT32:
        return Value(static_cast<int>(bk_msgpack_read_int32(reader)));
    case BK_MSGPACK_UINT32:
        return Value(static_cast<unsigned>(bk_msgpack_read_uint32(reader)));
    case BK_MSGPACK_INT64:
        return Value(static_cast<long long>(bk_msgpack_read_int64(reader)));
    case BK_MSGPACK_UINT64:
        return Value(static_cast<unsigned long long>(bk_msgpack_read_uint64(reader)));
    case BK_MSGPACK_FLOAT:
        return Value(std::bit_cast<float>(bk_msgpack_read_float(reader)));
    case BK_MSGPACK_DOUBLE:
        return Value(std::bit_cast<double>(bk_msgpack_read_double(reader)));
    case BK_MSGPACK_FIXARRAY:
    case BK_MSGPACK_ARRAY16:
    case BK_MSGPACK_ARRAY32:
        return buildArray(reader, depth + 1);
    case BK_MSGPACK_FIXMAP:
    case BK_MSGPACK_MAP16:
    case BK_MSGPACK_MAP32:
        return buildMap(reader, depth + 1);
    case BK_MSGPACK_FIXRAW:
    case BK_MSGPACK_RAW16:
    case BK_MSGPACK_RAW32:
        return buildRaw(reader);
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<Foundation::Value> bk_msgpack_build_object(bk_msgpack_reader* reader)
{
    return buildValue(reader, 0);
}

// ---- Scanner --------------------------------------------------------------------------------

namespace {

// An item has ended: it counts against its container, and a container that has all its items is
// itself an item of the one around it.
void finishItem(bk_msgpack_scanner* scanner)
{
    while (!scanner->expected.empty()) {
        if (--scanner->expected.back() > 0)
            return;
        scanner->expected.pop_back();
    }
    scanner->complete = true;
}

bool openContainer(bk_msgpack_scanner* scanner, uint64_t items)
{
    if (items == 0) {
        finishItem(scanner);
        return true;
    }
    if (scanner->expected.size() >= scanner->maxDepth)
        return false;
    scanner->expected.push_back(items);
    return true;
}

// The current item's header is whole: a raw waits for its body, a container for its items.
bool headerDone(bk_msgpack_scanner* scanner)
{
    const uint8_t* header = scanner->header;
    scanner->headerLength = 0;
    switch (s_forms.forms[header[0]].kind) {
    case BK_MSGPACK_FIXRAW:
        scanner->body = header[0] & 0x1f;
        break;
    case BK_MSGPACK_RAW16:
        scanner->body = loadBigEndian<uint16_t>(header + 1);
        break;
    case BK_MSGPACK_RAW32:
        scanner->body = loadBigEndian<uint32_t>(header + 1);
        break;
    case BK_MSGPACK_FIXARRAY:
        return openContainer(scanner, header[0] & 0x0f);
    case BK_MSGPACK_ARRAY16:
        return openContainer(scanner, loadBigEndian<uint16_t>(header + 1));
    case BK_MSGPACK_ARRAY32:
        return openContainer(scanner, loadBigEndian<uint32_t>(header + 1));
    case BK_MSGPACK_FIXMAP:
        return openContainer(scanner, uint64_t(header[0] & 0x0f) * 2);
    case BK_MSGPACK_MAP16:
        return openContainer(scanner, uint64_t(loadBigEndian<uint16_t>(header + 1)) * 2);
    case BK_MSGPACK_MAP32:
        return openContainer(scanner, uint64_t(loadBigEndian<uint32_t>(header + 1)) * 2);
    default:
        break;
    }
    if (scanner->body == 0)
        finishItem(scanner);
    return true;
}

} // namespace

void bk_msgpack_scanner_init(bk_msgpack_scanner* scanner, size_t maxDepth)
{
    *scanner = bk_msgpack_scanner{};
    scanner->maxDepth = maxDepth;
}

bool bk_msgpack_scanner_feed(bk_msgpack_scanner* scanner, const void* bytes, size_t length)
{
    const auto* cursor = static_cast<const uint8_t*>(bytes);
    const uint8_t* end = cursor + length;
    while (cursor < end && !scanner->failed) {
        if (scanner->complete) {
            scanner->failed = true;
            break;
        }
        if (scanner->body > 0) {
            uint64_t skipped = std::min<uint64_t>(scanner->body, uint64_t(end - cursor));
            cursor += skipped;
            scanner->body -= skipped;
            if (scanner->body == 0)
                finishItem(scanner);
            continue;
        }
        const FormInfo form = s_forms.forms[scanner->headerLength > 0 ? scanner->header[0] : *cursor];
        if (form.kind == BK_MSGPACK_ERROR) {
            scanner->failed = true;
            break;
        }
        scanner->header[scanner->headerLength++] = *cursor++;
        if (scanner->headerLength == form.pending && !headerDone(scanner))
            scanner->failed = true;
    }
    return !scanner->failed;
}

bool bk_msgpack_scanner_complete(const bk_msgpack_scanner* scanner)
{
    return scanner->complete && !scanner->failed;
}
