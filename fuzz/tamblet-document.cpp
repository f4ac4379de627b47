// The demo promotion server's reader of the store-promotion SDK's documents on any bytes: it
// refuses only with a reason; what it accepts sums up into one log line whatever its values,
// gives a screen within bounds, and the ad replies made for that screen read back as JSON.
#include "fuzz/FuzzSupport.h"

#include "demo/tamblet/AdReplies.h"
#include "demo/tamblet/DocumentReader.h"
#include "libs/json/JsonParser.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace Demo::Promotion;

namespace {

void checkLine(const std::string& line)
{
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20)
            Fuzz::fail("a control character in a log line", line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<Foundation::Dictionary> document = readDocument(bytes, &error);
    if (!document) {
        if (error.empty())
            Fuzz::fail("a refusal without a reason");
        return 0;
    }
    checkLine(deviceSummary(*document));
    checkLine(analyticsSummary(*document));
    checkLine(logText(bytes));
    AdReplies::Screen screen = AdReplies::Screen::of(*document);
    if (screen.width < 1 || screen.width > 4096 || screen.height < 1 || screen.height > 4096 ||
        screen.scale < 1 || screen.scale > 4)
        Fuzz::fail("a screen out of bounds", bytes);
    for (const char* unit : {"banners", "fullscreens"}) {
        std::string reply =
            AdReplies::json(AdReplies::ad(unit, AdKind::Native, "https://h", "a", "b-1", screen));
        if (!JsonParser().objectWithString(reply).isDictionary())
            Fuzz::fail("an ad reply that does not read back", reply);
    }
    return 0;
}
