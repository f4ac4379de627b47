#include "sdk/zorvelads/detail/Avro.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Avro {

namespace {

// Deeper than any schema of the protocol: a body cannot make the walk recurse without bound.
constexpr int MaxDepth = 64;

class Walker {
public:
    Walker(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    bool value(avro_schema_t schema, int depth)
    {
        if (depth > MaxDepth)
            return fail("nested too deeply");
        switch (avro_typeof(schema)) {
        case AVRO_NULL:
            return true;
        case AVRO_BOOLEAN: {
            if (left() < 1)
                return fail("boolean past the end");
            uint8_t byte = m_bytes[m_offset++];
            return byte <= 1 || fail("boolean neither 0 nor 1");
        }
        case AVRO_INT32: {
            int64_t ignored = 0;
            return varint(5, ignored);
        }
        case AVRO_INT64:
        case AVRO_ENUM: {
            int64_t number = 0;
            if (!varint(10, number))
                return false;
            if (avro_typeof(schema) == AVRO_ENUM &&
                (number < 0 || number >= int64_t(avro_schema_enum_number_of_symbols(schema))))
                return fail("enum symbol out of range");
            return true;
        }
        case AVRO_FLOAT:
            return skip(4, "float past the end");
        case AVRO_DOUBLE:
            return skip(8, "double past the end");
        case AVRO_STRING:
        case AVRO_BYTES:
            return lengthPrefixed();
        case AVRO_FIXED:
            return skip(size_t(avro_schema_fixed_size(schema)), "fixed value past the end");
        case AVRO_RECORD: {
            size_t fields = avro_schema_record_size(schema);
            for (size_t index = 0; index < fields; ++index)
                if (!value(avro_schema_record_field_get_by_index(schema, int(index)), depth + 1))
                    return false;
            return true;
        }
        case AVRO_ARRAY:
            return blocks(avro_schema_array_items(schema), false, depth);
        case AVRO_MAP:
            return blocks(avro_schema_map_values(schema), true, depth);
        case AVRO_UNION: {
            int64_t branch = 0;
            if (!varint(10, branch))
                return false;
            if (branch < 0 || branch >= int64_t(avro_schema_union_size(schema)))
                return fail("union branch out of range");
            return value(avro_schema_union_branch(schema, int(branch)), depth + 1);
        }
        case AVRO_LINK:
            return value(avro_schema_link_target(schema), depth + 1);
        default:
            return fail("a type the walk does not know");
        }
    }

    size_t offset() const { return m_offset; }
    const std::string& error() const { return m_error; }

private:
    size_t left() const { return m_size - m_offset; }

    bool fail(std::string what)
    {
        m_error = what + " at byte " + std::to_string(m_offset);
        return false;
    }

    // A string or bytes value: its length, then as many bytes.
    bool lengthPrefixed()
    {
        int64_t length = 0;
        if (!varint(10, length))
            return false;
        if (length < 0 || uint64_t(length) > left())
            return fail("length " + std::to_string(length) + " with " + std::to_string(left()) +
                        " bytes left");
        m_offset += size_t(length);
        return true;
    }

    bool skip(size_t length, const char* what)
    {
        if (length > left())
            return fail(what);
        m_offset += length;
        return true;
    }

    // A zig-zag varint of at most `maxBytes` bytes whose value fits the type (an int's fifth
    // byte carries 4 bits, a long's tenth 1).
    bool varint(int maxBytes, int64_t& number)
    {
        uint64_t value = 0;
        for (int index = 0;; ++index) {
            if (index == maxBytes)
                return fail("varint too long");
            if (left() < 1)
                return fail("varint past the end");
            uint8_t byte = m_bytes[m_offset++];
            if (index == maxBytes - 1 && (byte & 0x7F) >> (maxBytes == 5 ? 4 : 1))
                return fail("varint out of range");
            value |= uint64_t(byte & 0x7F) << (7 * index);
            if (!(byte & 0x80))
                break;
        }
        number = int64_t(value >> 1) ^ -int64_t(value & 1);
        return true;
    }

    // Blocks of items up to a count of 0; a negative count is followed by the block's size.
    bool blocks(avro_schema_t items, bool keyed, int depth)
    {
        for (;;) {
            int64_t count = 0;
            if (!varint(10, count))
                return false;
            if (count == 0)
                return true;
            if (count < 0) {
                if (count == std::numeric_limits<int64_t>::min())
                    return fail("block count out of range");
                count = -count;
                int64_t blockSize = 0;
                if (!varint(10, blockSize))
                    return false;
                if (blockSize < 0 || uint64_t(blockSize) > left())
                    return fail("block size out of range");
            }
            if (uint64_t(count) > left())
                return fail("block count " + std::to_string(count) + " with " + std::to_string(left()) +
                            " bytes left");
            for (int64_t index = 0; index < count; ++index) {
                if (keyed && !lengthPrefixed())
                    return false;
                if (!value(items, depth + 1))
                    return false;
            }
        }
    }

    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_offset = 0;
    std::string m_error;
};

} // namespace

Schema Schema::parse(std::string_view json)
{
    Schema schema;
    avro_schema_t parsed = nullptr;
    if (avro_schema_from_json_length(json.data(), json.size(), &parsed) == 0)
        schema.m_schema.reset(parsed);
    return schema;
}

std::string lastError()
{
    const char* text = avro_strerror();
    return text ? text : "";
}

bool checkAgainstSchema(avro_schema_t schema, const uint8_t* bytes, size_t size, std::string* error,
                        size_t* consumed)
{
    Walker walker(bytes, size);
    if (!walker.value(schema, 0)) {
        if (error)
            *error = walker.error();
        return false;
    }
    if (consumed)
        *consumed = walker.offset();
    return true;
}

Datum decode(const Schema& schema, const uint8_t* bytes, size_t size, std::string* error)
{
    if (!schema) {
        if (error)
            *error = "no schema";
        return {};
    }
    size_t consumed = 0;
    if (!checkAgainstSchema(schema.get(), bytes, size, error, &consumed))
        return {};
    avro_reader_t reader = avro_reader_memory(reinterpret_cast<const char*>(bytes), int64_t(consumed));
    if (!reader) {
        if (error)
            *error = lastError();
        return {};
    }
    avro_datum_t datum = nullptr;
    int failed = avro_read_data(reader, schema.get(), schema.get(), &datum);
    avro_reader_free(reader);
    if (failed) {
        if (error)
            *error = lastError();
        return {};
    }
    return Datum(datum);
}

std::optional<std::vector<uint8_t>> encode(const Schema& schema, avro_datum_t datum, EncodeReport* report)
{
    EncodeReport ignored;
    EncodeReport& out = report ? *report : ignored;
    char* json = nullptr;
    if (!schema || !datum)
        return std::nullopt;
    // libavro 1.11.1's JSON rendering keeps a reference to the datum it renders (measured: the
    // whole tree leaks); the references it added are given back.
    const int references = datum->refcount;
    int rendered = avro_datum_to_json(datum, 1, &json);
    while (datum->refcount > references)
        avro_datum_decref(datum);
    if (rendered != 0 || !json) {
        out.error = lastError();
        return std::nullopt;
    }
    out.rendered = true;
    out.jsonLength = std::strlen(json);
    std::free(json);
    // libavro's JSON stops a bytes value at its first NUL, so it alone can come out shorter than
    // the binary form: the buffer takes the larger of the two.
    size_t capacity = out.jsonLength;
    char probe = 0;
    if (avro_writer_t sizer = avro_writer_memory(&probe, 1)) {
        int64_t binarySize = avro_size_data(sizer, schema.get(), datum);
        avro_writer_free(sizer);
        if (binarySize > 0)
            capacity = std::max(capacity, size_t(binarySize));
    }
    std::vector<uint8_t> buffer(std::max<size_t>(capacity, 1));
    avro_writer_t writer = avro_writer_memory(reinterpret_cast<char*>(buffer.data()), int64_t(buffer.size()));
    if (!writer) {
        out.error = lastError();
        return std::nullopt;
    }
    int failed = avro_write_data(writer, schema.get(), datum);
    int64_t written = avro_writer_tell(writer);
    avro_writer_free(writer);
    if (failed) {
        out.error = lastError();
        return std::nullopt;
    }
    buffer.resize(size_t(written));
    return buffer;
}

Datum Builder::record(const Schema& schema, const char* failure)
{
    Datum datum(schema ? avro_record(schema.get()) : nullptr);
    if (!datum)
        fail(failure);
    return datum;
}

void Builder::set(const Datum& record, const char* field, avro_datum_t value, const char* failure)
{
    Datum owned(value);
    if (!record || !owned || avro_record_set(record.get(), field, owned.get()) != 0)
        fail(failure);
}

void Builder::append(const Datum& array, avro_datum_t value, const char* failure)
{
    Datum owned(value);
    if (!array || !owned || avro_array_append_datum(array.get(), owned.get()) != 0)
        fail(failure);
}

void Builder::setDatum(const Datum& record, const char* field, const Datum& value, const char* failure)
{
    if (!record || !value || avro_record_set(record.get(), field, value.get()) != 0)
        fail(failure);
}

avro_datum_t field(avro_datum_t record, const char* name)
{
    avro_datum_t found = nullptr;
    if (!record || !is_avro_record(record) || avro_record_get(record, name, &found) != 0)
        return nullptr;
    return found;
}

const char* stringField(avro_datum_t record, const char* name)
{
    avro_datum_t value = field(record, name);
    char* text = nullptr;
    if (!value || !is_avro_string(value) || avro_string_get(value, &text) != 0)
        return nullptr;
    return text;
}

std::optional<int32_t> intField(avro_datum_t record, const char* name)
{
    avro_datum_t value = field(record, name);
    int32_t number = 0;
    if (!value || !is_avro_int32(value) || avro_int32_get(value, &number) != 0)
        return std::nullopt;
    return number;
}

std::optional<int64_t> longField(avro_datum_t record, const char* name)
{
    avro_datum_t value = field(record, name);
    int64_t number = 0;
    if (!value || !is_avro_int64(value) || avro_int64_get(value, &number) != 0)
        return std::nullopt;
    return number;
}

std::vector<avro_datum_t> elements(avro_datum_t array)
{
    std::vector<avro_datum_t> items;
    if (!array || !is_avro_array(array))
        return items;
    size_t count = avro_array_size(array);
    items.reserve(count);
    for (size_t index = 0; index < count; ++index) {
        avro_datum_t item = nullptr;
        items.push_back(avro_array_get(array, int64_t(index), &item) == 0 ? item : nullptr);
    }
    return items;
}

} // namespace Avro
