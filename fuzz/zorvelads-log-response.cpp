// The vendor ad SDK's ad-log answer decoder on any bytes: the schema check refuses only with a
// reason and what it accepts libavro reads (ZorvelAdsAvro.h); the SDK's decoder reads exactly
// the accepted answers, and only a result of "success" in some letter case confirms.
#include "fuzz/ZorvelAdsAvro.h"

#include "platform/foundation/String.h"
#include "sdk/zorvelads/AdLogResponse.h"
#include "sdk/zorvelads/detail/AdSchemas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    bool accepted =
        Fuzz::checkThenRead(ZorvelAdSchemas::schema(ZorvelAdSchemas::Name::SdkLogResponse), data, size);
    auto response = std::make_shared<AdLogResponse>();
    if (response->parseAdLogResponse(data, size) != accepted)
        Fuzz::fail(accepted ? "an accepted answer was not read" : "a refused answer was read", bytes);
    if (response->isResultSuccess() !=
        (accepted && Foundation::equalIgnoringCase(response->result(), "success")))
        Fuzz::fail("a confirmation without a success", bytes);
    return 0;
}
