// The vendor ad SDK's answer decoder on any bytes: the check before libavro refuses only with a
// reason; what it accepts, bare libavro then reads without failing (so the check never lets
// through what libavro would mishandle, and the leak check sees what libavro keeps); and the
// SDK's decoder turns every accepted answer into units.
#include "fuzz/FuzzSupport.h"

#include "sdk/zorvelads/AdResponse.h"
#include "sdk/zorvelads/detail/AdSchemas.h"
#include "sdk/zorvelads/detail/Avro.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Avro::Schema& schema = ZorvelAdSchemas::schema(ZorvelAdSchemas::Name::AdResponse);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    size_t consumed = 0;
    if (!Avro::checkAgainstSchema(schema.get(), data, size, &error, &consumed)) {
        if (error.empty())
            Fuzz::fail("a refusal without a reason", bytes);
        if (std::make_shared<AdResponse>()->parseAdResponse(data, size))
            Fuzz::fail("units decoded from a refused answer", bytes);
        return 0;
    }
    if (consumed > size)
        Fuzz::fail("the check read past the end", bytes);

    avro_reader_t reader = avro_reader_memory(reinterpret_cast<const char*>(data), int64_t(consumed));
    avro_datum_t datum = nullptr;
    int failed = avro_read_data(reader, schema.get(), schema.get(), &datum);
    avro_reader_free(reader);
    if (failed)
        Fuzz::fail("libavro could not read what the check accepted", bytes + "\n" + Avro::lastError());
    avro_datum_decref(datum);

    if (!std::make_shared<AdResponse>()->parseAdResponse(data, size))
        Fuzz::fail("an accepted answer gave no units", bytes);
    return 0;
}
