#include "sdk/hvx/bridge/HVXGMSGHandler.h"

#include "sdk/hvx/bridge/HVXNotification.h"
#include "sdk/hvx/bridge/HVXWebView.h"

HVXGMSGHandler::HVXGMSGHandler() : m_actionRouter(std::make_shared<HVXActionRouter>()) {}

void HVXGMSGHandler::didCreate()
{
    Named::didCreate();
    m_actionRouter->setReceiver(weak_from_this());
}

bool HVXGMSGHandler::isGMSG(const std::optional<Foundation::URL>& url)
{
    return HVXNotification::isNotificationURL(url);
}

void HVXGMSGHandler::addSelectorForGMSGActionName(std::string selector, HVXActionRouter::Operation operation,
                                                  const std::string& name)
{
    m_actionRouter->addSelector(std::move(selector), std::move(operation), name);
}

bool HVXGMSGHandler::handleRequest(const Foundation::URLRequestPtr& request, HVXWebView* webView)
{
    std::optional<Foundation::URL> url = request ? request->url() : std::nullopt;
    if (!isGMSG(url))
        return false;
    std::shared_ptr<HVXNotification> note = HVXNotification::notificationFromURL(url);
    if (!note)
        return false;
    HVXGMSGArguments arguments{webView ? webView->self<HVXWebView>() : nullptr, note};
    return m_actionRouter->postNotificationName(note->name(), arguments) > 0;
}
