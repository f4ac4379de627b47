// The one wrapper of libavro the SDK uses: owning handles for schemas and datums (released when
// they go), a schema parsed from its JSON text, a datum encoded into bytes (the buffer sized by
// the larger of its JSON rendering and its binary size) and one record decoded from bytes, the
// bytes first walked against the schema (checkAgainstSchema) so that libavro never reads what
// would make it allocate a length the body does not hold or leak a cut-off string.
//
//     Avro::Schema schema = Avro::Schema::parse(AdResponseSchemaText);
//     Avro::Datum response = Avro::decode(schema, bytes, size, &error); // empty: refused
//     const char* space = Avro::stringField(unit, "adSpace");
#pragma once

#include <avro.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Avro {

struct SchemaRelease {
    void operator()(avro_obj_t* schema) const { avro_schema_decref(schema); }
};
struct DatumRelease {
    void operator()(avro_obj_t* datum) const { avro_datum_decref(datum); }
};

// A parsed schema; empty when its text did not parse.
class Schema {
public:
    Schema() = default;
    static Schema parse(std::string_view json);
    avro_schema_t get() const { return m_schema.get(); }
    explicit operator bool() const { return bool(m_schema); }

private:
    std::unique_ptr<avro_obj_t, SchemaRelease> m_schema;
};

// An owned datum (a reference of its own: what a record or array hands out is borrowed).
class Datum {
public:
    Datum() = default;
    explicit Datum(avro_datum_t adopted) : m_datum(adopted) {}
    avro_datum_t get() const { return m_datum.get(); }
    explicit operator bool() const { return bool(m_datum); }

private:
    std::unique_ptr<avro_obj_t, DatumRelease> m_datum;
};

// libavro's last error text.
std::string lastError();

// Whether `size` bytes hold one value of `schema` from their start, walked without allocating:
// every varint well formed (at most 5 bytes for an int, 10 for a long) and in its type's range,
// every string, bytes and block length and every block count from 0 to the bytes left, every
// boolean 0 or 1. `consumed` gets the bytes the value takes (the rest is not read). On refusal
// `error` says where.
bool checkAgainstSchema(avro_schema_t schema, const uint8_t* bytes, size_t size, std::string* error = nullptr,
                        size_t* consumed = nullptr);

// One value of `schema` read from the bytes (as both writer's and reader's schema), after the
// check above; empty on refusal, with the reason.
Datum decode(const Schema& schema, const uint8_t* bytes, size_t size, std::string* error = nullptr);

// How an encoding went: whether the datum had a JSON rendering and that rendering's length.
struct EncodeReport {
    bool rendered = false;
    size_t jsonLength = 0;
    std::string error; // libavro's text when it failed
};
// The datum in Avro binary, validated against `schema`; nothing when it has no JSON rendering
// or does not validate.
std::optional<std::vector<uint8_t>> encode(const Schema& schema, avro_datum_t datum,
                                           EncodeReport* report = nullptr);

// Fills records and lists for an encoding; the first failure is kept with the message of the
// record it hit, and nothing is encoded then.
class Builder {
public:
    const char* failure() const { return m_failure; }
    void fail(const char* failure)
    {
        if (!m_failure)
            m_failure = failure;
    }

    Datum record(const Schema& schema, const char* failure);
    // Sets the field, taking the new datum's reference.
    void set(const Datum& record, const char* field, avro_datum_t value, const char* failure);
    // Appends to the list, taking the new datum's reference.
    void append(const Datum& array, avro_datum_t value, const char* failure);
    // Sets a nested record or list (the record takes a reference of its own).
    void setDatum(const Datum& record, const char* field, const Datum& value, const char* failure);
    // A list of `arraySchema` with one datum per item, made by `make` (its reference taken).
    template <class Items, class Make>
    Datum list(avro_schema_t arraySchema, const Items& items, Make make, const char* failure)
    {
        Datum array(avro_array(arraySchema));
        if (!array)
            fail(failure);
        for (const auto& item : items)
            append(array, make(item), failure);
        return array;
    }

private:
    const char* m_failure = nullptr;
};

// Field reads of a decoded record (borrowed; null or nothing when absent or of another type).
avro_datum_t field(avro_datum_t record, const char* name);
const char* stringField(avro_datum_t record, const char* name);
std::optional<int32_t> intField(avro_datum_t record, const char* name);
std::optional<int64_t> longField(avro_datum_t record, const char* name);
// The elements of an array datum (borrowed), nulls for elements that cannot be read.
std::vector<avro_datum_t> elements(avro_datum_t array);

} // namespace Avro
