// The web views' bridge reader (UIKit::WebViewBridge) on any bytes, in the ad SDK's gmsg form and
// in the escape() form of the rich-media pages, as a query and as the whole URL text of a gmsg
// message: it ends; it keeps its bound on the number of parameters; a message it reads has a
// name; every parameter is UTF-8 text; and a parameter set written back with every key and value
// percent-encoded reads back to the same set (the form the core script and the ad pages are
// told to use).
#include "fuzz/FuzzSupport.h"

#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"
#include "platform/webview/WebViewBridge.h"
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

using Form = UIKit::WebViewBridge::Form;

void checkParameters(const Foundation::Dictionary& parameters, const Form& form)
{
    if (parameters.size() > form.maxParameters)
        Fuzz::fail("more parameters than the bound", std::to_string(parameters.size()));
    for (const auto& [key, value] : parameters) {
        if (!value.isString())
            Fuzz::fail("a parameter that is no text", key);
        if (!Foundation::isValidUTF8(key) || !Foundation::isValidUTF8(value.string()))
            Fuzz::fail("a parameter that is not UTF-8", key);
    }
    auto reread = UIKit::WebViewBridge::readQuery(written(parameters), form);
    if (!reread)
        Fuzz::fail("parameters written back are past the bound", written(parameters));
    Fuzz::expectSameValue(Foundation::Value(parameters), Foundation::Value(*reread), Fuzz::Numbers::KeepKind,
                          "parameters written back");
}

const Form& scriptForm()
{
    static const Form form{.schemes = {"mraid"},
                           .nameIn = UIKit::WebViewBridge::NameIn::Host,
                           .escapes = UIKit::WebViewBridge::Escapes::Script,
                           .plusIsSpace = true,
                           .secondEquals = UIKit::WebViewBridge::SecondEquals::EndsValue};
    return form;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const Form* form : {&HVXNotification::bridgeForm(), &scriptForm()})
        if (auto parameters = UIKit::WebViewBridge::readQuery(bytes, *form))
            checkParameters(*parameters, *form);

    for (const std::string& text : {bytes, "gmsg://mobileads/" + bytes}) {
        std::optional<Foundation::URL> url = Foundation::URL::fromString(text);
        std::shared_ptr<HVXNotification> message = HVXNotification::notificationFromURL(url);
        if (!message)
            continue;
        if (!HVXNotification::isNotificationURL(url))
            Fuzz::fail("a message from a URL that is no gmsg URL", text);
        if (message->name().empty())
            Fuzz::fail("a message without a name", text);
        checkParameters(message->parameters(), HVXNotification::bridgeForm());
        (void)message->description();
    }
    return 0;
}
