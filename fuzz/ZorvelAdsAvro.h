// What the vendor ad SDK's Avro harnesses share: the schema check on any bytes, which refuses
// only with a reason and never reads past the end, and bare libavro's read of what it accepted,
// which must then succeed (so the check never lets through what libavro would mishandle, and the
// leak check sees what libavro keeps).
#pragma once

#include "fuzz/FuzzSupport.h"

#include "sdk/zorvelads/detail/Avro.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Fuzz {

// Whether the check accepted the bytes.
inline bool checkThenRead(const Avro::Schema& schema, const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    size_t consumed = 0;
    if (!Avro::checkAgainstSchema(schema.get(), data, size, &error, &consumed)) {
        if (error.empty())
            fail("a refusal without a reason", bytes);
        return false;
    }
    if (consumed > size)
        fail("the check read past the end", bytes);
    avro_reader_t reader = avro_reader_memory(reinterpret_cast<const char*>(data), int64_t(consumed));
    avro_datum_t datum = nullptr;
    int failed = avro_read_data(reader, schema.get(), schema.get(), &datum);
    avro_reader_free(reader);
    if (failed)
        fail("libavro could not read what the check accepted", bytes + "\n" + Avro::lastError());
    avro_datum_decref(datum);
    return true;
}

} // namespace Fuzz
