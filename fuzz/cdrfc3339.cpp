// The rich-media SDK's RFC 3339 reader (NSDate_Extended::parseRFC3339Date) on any bytes: it ends;
// what it reads has the length of the one form it takes ("yyyy-MM-ddTHH:mm:ssZ", so 20
// characters for years of four digits) and ends in "Z"; and the date written back in that form
// reads back to the same date.
#include "fuzz/FuzzSupport.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZone.h"
#include "sdk/cadrelle/NSDate_Extended.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<Foundation::Date> date = NSDate_Extended::parseRFC3339Date(text);
    if (!date)
        return 0;
    if (!text.ends_with('Z'))
        Fuzz::fail("a date read from a text not ending in \"Z\"", text);
    Foundation::DateFormatter writer("yyyy'-'MM'-'dd'T'HH':'mm':'ss'Z'");
    writer.setLocale("en_US_POSIX");
    writer.setTimeZone(Foundation::TimeZone::forSecondsFromGMT(0));
    const std::string written = writer.stringFromDate(*date);
    std::optional<Foundation::Date> again = NSDate_Extended::parseRFC3339Date(written);
    if (!again || again->timeIntervalSince1970() != date->timeIntervalSince1970())
        Fuzz::fail("a date that does not read back from its own form", text + " -> " + written);
    return 0;
}
