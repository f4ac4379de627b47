// The demo performance collector's reader on any bytes, as a posted body both as it is and
// as a deflate stream of those bytes: it ends; it refuses only with a reason; what it accepts
// as a deflate stream inflates to the very bytes that were compressed; and whatever parses is
// checked for both document shapes without a failure lacking its reason.
#include "fuzz/FuzzSupport.h"

#include "demo/drovane/DocumentReader.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

using namespace Demo::Performance;

namespace {

void checkShapes(const Foundation::Value& json)
{
    std::string error;
    if (!connectDocument(json, &error) && error.empty())
        Fuzz::fail("a connect document refused without a reason");
    error.clear();
    if (!dataDocument(json, &error) && error.empty())
        Fuzz::fail("a data document refused without a reason");
}

void check(const std::string& body, const char* encoding)
{
    ReadResult result = readDocument(body, encoding);
    if (!result.json) {
        if (result.error.empty())
            Fuzz::fail("a refusal without a reason");
        return;
    }
    checkShapes(*result.json);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    check(bytes, "identity");
    check(bytes, "deflate");

    uLongf length = compressBound(uLong(size));
    std::string packed(length, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &length, data, uLong(size)) != Z_OK)
        return 0;
    packed.resize(length);
    std::string error;
    auto inflated = decodeBody(packed, "deflate", &error);
    if (!inflated || *inflated != bytes)
        Fuzz::fail("a deflate stream did not inflate to its bytes", error);
    check(packed, "deflate");
    return 0;
}
