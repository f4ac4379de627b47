// The demo ad server's reader of the ad request's query on any bytes: it ends; it refuses only
// with a reason; what it reads has a slot name; and the request written back with every key and
// value percent-encoded reads back to the same request.
#include "fuzz/FuzzSupport.h"

#include "demo/hvx/AdRequestReader.h"
#include "platform/foundation/String.h"

#include <cstddef>
#include <cstdint>
#include <string>

using Demo::Ads::AdRequest;

namespace {

std::string piece(const std::string& key, const std::string& value)
{
    return Foundation::percentEscape(key, "") + "=" + Foundation::percentEscape(value, "") + "&";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<AdRequest> request = Demo::Ads::readAdRequest(bytes, &error);
    if (!request) {
        if (error.empty())
            Fuzz::fail("a refusal without a reason", bytes);
        return 0;
    }
    if (request->slotName.empty())
        Fuzz::fail("a request without a slot name", bytes);
    if (request->parametersJSON && !request->parameters.isDictionary())
        Fuzz::fail("parameters read that are no dictionary", bytes);

    std::string query = piece("slotname", request->slotName) + piece("request_id", request->requestId);
    if (request->parametersJSON)
        query += piece("params", *request->parametersJSON);
    for (const auto& [key, value] : request->others)
        query += piece(key, value);
    std::optional<AdRequest> reread = Demo::Ads::readAdRequest(query, &error);
    if (!reread)
        Fuzz::fail("a request written back was refused", error);
    if (reread->slotName != request->slotName || reread->parametersJSON != request->parametersJSON ||
        reread->others != request->others)
        Fuzz::fail("a request written back read otherwise", query);
    return 0;
}
