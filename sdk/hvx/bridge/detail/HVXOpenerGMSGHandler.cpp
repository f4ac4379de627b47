#include "sdk/hvx/bridge/detail/HVXOpenerGMSGHandler.h"

#include "sdk/hvx/bridge/HVXNotification.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/bridge/detail/HVXDefaultGMSGHandler.h"
#include "sdk/hvx/requests/HVXSlotInterface.h"
#include "sdk/hvx/statistics/HVXClickTrackerCollection.h"
#include "sdk/hvx/statistics/HVXSlotStatistics.h"

namespace {

std::optional<std::string> textFor(const Foundation::Dictionary& params, std::string_view key)
{
    const Foundation::Value* value = params.find(key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->stringValue();
}

} // namespace

HVXOpenerGMSGHandler::HVXOpenerGMSGHandler(std::shared_ptr<HVXOpenerInterface> opener)
    : m_opener(std::move(opener)), m_subParamActionRouter(std::make_shared<HVXActionRouter>())
{
    addSelectorForGMSGActionName(
        "didReceiveClickNotification:", [this](const auto& a) { didReceiveClickNotification(a); }, "click");
    addSelectorForGMSGActionName(
        "didReceiveOpenNotification:", [this](const auto& a) { didReceiveOpenNotification(a); }, "open");
    auto& sub = *m_subParamActionRouter;
    sub.addSelector(
        "actionOpenInAppStore:", [this](const auto& a) { actionOpenInAppStore(a); }, "in_app_store");
    sub.addSelector(
        "actionOpenInAppPurchase:", [this](const auto& a) { actionOpenInAppPurchase(a); }, "in_app_purchase");
    sub.addSelector(
        "actionOpenBrowser:", [this](const auto& a) { actionOpenBrowser(a); }, "browser");
    sub.addSelector(
        "actionOpenBrowser:", [this](const auto& a) { actionOpenBrowser(a); }, "video");
    sub.addSelector(
        "actionOpenWebApp:", [this](const auto& a) { actionOpenWebApp(a); }, "webapp");
    sub.addSelector(
        "actionExpand:", [this](const auto& a) { actionExpand(a); }, "expand");
    sub.addSelector(
        "actionOpenApp:", [this](const auto& a) { actionOpenApp(a); }, "call");
    sub.addSelector(
        "actionOpenApp:", [this](const auto& a) { actionOpenApp(a); }, "app");
}

void HVXOpenerGMSGHandler::didCreate()
{
    Named::didCreate();
    m_subParamActionRouter->setReceiver(weak_from_this());
}

std::optional<Foundation::URL> HVXOpenerGMSGHandler::urlFromParams(const Foundation::Dictionary& params)
{
    std::optional<std::string> text = textFor(params, "u");
    return text ? Foundation::URL::fromString(*text) : std::nullopt;
}

int32_t HVXOpenerGMSGHandler::orientationFromParams(const Foundation::Dictionary& params)
{
    std::optional<std::string> o = textFor(params, "o");
    if (o == "p")
        return 2;
    if (o == "l")
        return 3;
    return 1;
}

bool HVXOpenerGMSGHandler::shouldUseCustomClose(const Foundation::Dictionary& params)
{
    return textFor(params, "custom_close") == "1";
}

void HVXOpenerGMSGHandler::didReceiveClickNotification(const HVXGMSGArguments& arguments)
{
    std::optional<Foundation::URL> url = urlFromParams(arguments.parameters());
    if (!url || !m_opener || !arguments.webView ||
        !arguments.webView->consumeTransientActivation("a click with its trackers (" + url->absoluteString() +
                                                       ")"))
        return;
    std::shared_ptr<HVXSlotInterface> slot = m_opener->slot();
    std::shared_ptr<HVXSlotStatistics> stats = slot ? slot->slotStats() : nullptr;
    HVXClickTrackerCollection::sharedInstance()->trackURL(
        stats ? stats->updateStatsAndReturnSpamClickURL(*url) : *url);
}

void HVXOpenerGMSGHandler::didReceiveOpenNotification(const HVXGMSGArguments& arguments)
{
    std::optional<std::string> action = textFor(arguments.parameters(), "a");
    if (!action || m_subParamActionRouter->postNotificationName(*action, arguments) == 0)
        actionOpenApp(arguments);
}

void HVXOpenerGMSGHandler::actionOpenInAppStore(const HVXGMSGArguments& arguments)
{
    if (!m_opener)
        return;
    const Foundation::Dictionary& params = arguments.parameters();
    std::optional<std::string> u = textFor(params, "u");
    std::optional<Foundation::URL> fallback =
        u && !u->empty() ? Foundation::URL::fromString(*u) : std::optional<Foundation::URL>();
    if (m_opener->isInAppStoreSupported())
        m_opener->openInAppStore(textFor(params, "product_id").value_or(""), fallback);
    else
        m_opener->openApp(fallback);
}

void HVXOpenerGMSGHandler::actionOpenInAppPurchase(const HVXGMSGArguments& arguments)
{
    const Foundation::Dictionary& params = arguments.parameters();
    std::optional<std::string> productID = textFor(params, "product_id");
    if (!m_opener || !productID)
        return;
    int64_t quantity = HVXDefaultGMSGHandler::integerForKey("quantity", params, 0);
    if (quantity < 1 || quantity > 10)
        return;
    m_opener->openInAppPurchase(*productID, static_cast<uint32_t>(quantity));
}

void HVXOpenerGMSGHandler::actionOpenBrowser(const HVXGMSGArguments& arguments)
{
    const Foundation::Dictionary& params = arguments.parameters();
    std::optional<Foundation::URL> url = urlFromParams(params);
    if (m_opener && url)
        m_opener->openBrowserToURL(url, orientationFromParams(params));
}

void HVXOpenerGMSGHandler::actionOpenWebApp(const HVXGMSGArguments& arguments)
{
    if (!m_opener)
        return;
    const Foundation::Dictionary& params = arguments.parameters();
    int32_t orientations = orientationFromParams(params);
    bool customClose = shouldUseCustomClose(params);
    if (params.contains("u")) {
        if (std::optional<Foundation::URL> url = urlFromParams(params))
            m_opener->openWebApp(url, orientations, customClose);
    } else if (std::optional<std::string> html = textFor(params, "html")) {
        m_opener->openWebAppWithHTML(*html, orientations, customClose);
    }
}

void HVXOpenerGMSGHandler::actionExpand(const HVXGMSGArguments& arguments)
{
    const Foundation::Dictionary& params = arguments.parameters();
    if (m_opener)
        m_opener->expandToWebAppWithSupportedOrientations(orientationFromParams(params),
                                                          shouldUseCustomClose(params));
}

void HVXOpenerGMSGHandler::actionOpenApp(const HVXGMSGArguments& arguments)
{
    std::optional<Foundation::URL> url = urlFromParams(arguments.parameters());
    if (m_opener && url)
        m_opener->openApp(url);
}
