// The ad SDK's reading of gmsg messages on any bytes, as the query of a gmsg URL and as the whole
// URL text: it ends; a message it reads has a name; every parameter is a text; and a parameter
// set written back with every key and value percent-encoded reads back to the same set (the
// form the core script and the ad pages are told to use).
#include "fuzz/FuzzSupport.h"

#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"
#include "sdk/hvx/bridge/HVXNotification.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::string written(const Foundation::Dictionary& parameters)
{
    std::string query;
    for (const auto& [key, value] : parameters) {
        if (!query.empty())
            query += "&";
        query +=
            Foundation::percentEscape(key, "") + "=" + Foundation::percentEscape(value.stringValue(), "");
    }
    return query;
}

void checkParameters(const Foundation::Dictionary& parameters)
{
    for (const auto& [key, value] : parameters) {
        if (!value.isString())
            Fuzz::fail("a parameter that is no text", key);
        if (!Foundation::isValidUTF8(key) || !Foundation::isValidUTF8(value.string()))
            Fuzz::fail("a parameter that is not UTF-8", key);
    }
    Foundation::Dictionary reread = HVXNotification::parametersFromQuery(written(parameters));
    Fuzz::expectSameValue(Foundation::Value(parameters), Foundation::Value(reread), Fuzz::Numbers::KeepKind,
                          "parameters written back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    checkParameters(HVXNotification::parametersFromQuery(bytes));

    for (const std::string& text : {bytes, "gmsg://mobileads/" + bytes}) {
        std::optional<Foundation::URL> url = Foundation::URL::fromString(text);
        std::shared_ptr<HVXNotification> message = HVXNotification::notificationFromURL(url);
        if (!message)
            continue;
        if (!HVXNotification::isNotificationURL(url))
            Fuzz::fail("a message from a URL that is no gmsg URL", text);
        if (message->name().empty())
            Fuzz::fail("a message without a name", text);
        checkParameters(message->parameters());
        (void)message->description();
    }
    return 0;
}
