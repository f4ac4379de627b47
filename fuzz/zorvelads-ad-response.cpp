// The vendor ad SDK's ad answer decoder on any bytes: the schema check refuses only with a
// reason and what it accepts libavro reads (ZorvelAdsAvro.h); the SDK's decoder gives units for
// every accepted answer and none for a refused one.
#include "fuzz/ZorvelAdsAvro.h"

#include "sdk/zorvelads/AdResponse.h"
#include "sdk/zorvelads/detail/AdSchemas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bool accepted =
        Fuzz::checkThenRead(ZorvelAdSchemas::schema(ZorvelAdSchemas::Name::AdResponse), data, size);
    bool decoded = bool(std::make_shared<AdResponse>()->parseAdResponse(data, size));
    if (accepted != decoded)
        Fuzz::fail(accepted ? "an accepted answer gave no units" : "units decoded from a refused answer",
                   std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
