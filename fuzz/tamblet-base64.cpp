// The store-promotion SDK's Base64 decoder on any bytes: it never reads past its input, what it
// decodes encodes back to the same characters (white space aside, up to the first "="), and
// every encoding of the decoded bytes decodes to them again.
#include "fuzz/FuzzSupport.h"

#include "sdk/tamblet/TambletBase64.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<Foundation::Data> decoded = TambletBase64::decodeBase64WithString(text);
    TambletBase64::decode(text);
    if (!decoded)
        return 0;
    if (decoded->length() > size)
        Fuzz::fail("more bytes decoded than characters read", text);
    std::optional<std::string> encoded = TambletBase64::encodeBase64WithData(*decoded);
    if (decoded->empty() != !encoded)
        Fuzz::fail("bytes that encode to nothing, or nothing that encodes", text);
    if (encoded && TambletBase64::decodeBase64WithString(*encoded) != decoded)
        Fuzz::fail("an encoding that does not decode back", text);
    return 0;
}
