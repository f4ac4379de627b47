#include "sdk/zorvelads/ZorvelBridgeCall.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/webview/WebViewBridge.h"

std::optional<std::string> ZorvelBridgeCall::event() const
{
    const Foundation::Value* value = params.find("event");
    if (!value)
        return std::nullopt;
    return value->stringValue();
}

std::string ZorvelBridgeCall::eventWithQuery() const
{
    return event().value_or("") + "?" + query.value_or("");
}

const UIKit::WebViewBridge& ZorvelBridgeCall::bridge()
{
    static Foundation::NoDestructor<UIKit::WebViewBridge> s_bridge(
        "ZorvelAd",
        UIKit::WebViewBridge::Form{.schemes = {"zorvel"},
                                   .hosts = {"zorvelcall"},
                                   .nameIn = UIKit::WebViewBridge::NameIn::Host,
                                   .escapes = UIKit::WebViewBridge::Escapes::UTF8,
                                   .plusIsSpace = true,
                                   .secondEquals = UIKit::WebViewBridge::SecondEquals::EndsValue});
    return *s_bridge;
}

bool ZorvelBridgeCall::isBridgeCall(const std::optional<Foundation::URL>& url)
{
    return bridge().isCommandURL(url);
}

std::optional<ZorvelBridgeCall> ZorvelBridgeCall::read(const Foundation::URL& url)
{
    std::optional<UIKit::WebViewBridge::Command> command = bridge().read(url);
    if (!command)
        return std::nullopt;
    return ZorvelBridgeCall{url.query(), std::move(command->parameters)};
}

std::optional<Foundation::Dictionary> ZorvelBridgeCall::readQuery(std::string_view query)
{
    return UIKit::WebViewBridge::readQuery(query, bridge().form());
}

ZorvelBridgeCall::Received ZorvelBridgeCall::receive(UIKit::WebView& webView,
                                                     const Foundation::URLRequestPtr& request)
{
    UIKit::WebViewBridge::Received received = bridge().receive(webView, request);
    switch (received.verdict) {
    case UIKit::WebViewBridge::Verdict::NotACommand:
        return {};
    case UIKit::WebViewBridge::Verdict::Command:
        return {Verdict::Call,
                ZorvelBridgeCall{request->url()->query(), std::move(received.command->parameters)}};
    default:
        return {Verdict::Dropped, std::nullopt};
    }
}
