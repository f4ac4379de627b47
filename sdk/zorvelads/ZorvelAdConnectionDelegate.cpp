#include "sdk/zorvelads/ZorvelAdConnectionDelegate.h"

#include "platform/network/MutableURLRequest.h"
#include "platform/uikit/Application.h"
#include "sdk/zorvelads/ZorvelAdAction.h"

Foundation::URLConnectionPtr ZorvelAdConnectionDelegate::openReferralURL(const std::string& url,
                                                                         const std::shared_ptr<ZorvelAd>& ad,
                                                                         int32_t adAction,
                                                                         int32_t eventOnStartLoad,
                                                                         int32_t eventOnFinishLoad)
{
    m_ad = ad;
    m_adAction = adAction;
    m_eventOnStartLoad = eventOnStartLoad;
    m_eventOnFinishLoad = eventOnFinishLoad;
    m_lastURL = url;
    std::optional<Foundation::URL> address = Foundation::URL::fromString(url);
    if (url.find("http") == std::string::npos) {
        auto application = UIKit::Application::sharedApplication();
        if (address && application && application->canOpenURL(*address)) {
            if (m_ad)
                m_ad->linkProcessed(url, actionName());
            return nullptr;
        }
    }
    auto request = Foundation::MutableURLRequest::create(address);
    request->setBodyLimit(BodyLimit);
    request->setTotalTimeLimit(TotalTimeLimit);
    return Foundation::URLConnection::create(request, self<ZorvelAdConnectionDelegate>(), true);
}

Foundation::URLRequestPtr
ZorvelAdConnectionDelegate::willSendRequest(const Foundation::URLConnectionPtr& connection,
                                            const Foundation::URLRequestPtr& request,
                                            const Foundation::URLResponsePtr& redirectResponse)
{
    (void)redirectResponse;
    if (std::optional<Foundation::URL> address = request ? request->url() : std::nullopt)
        m_lastURL = address->absoluteString();
    if (m_lastURL && m_lastURL->find(StoreDomain) != std::string::npos) {
        connection->cancel();
        if (m_ad)
            m_ad->linkProcessed(*m_lastURL, actionName());
    }
    return request;
}

void ZorvelAdConnectionDelegate::didFinishLoading(const Foundation::URLConnectionPtr& connection)
{
    (void)connection;
    if (m_ad)
        m_ad->linkProcessed(m_lastURL.value_or(""), actionName());
}

void ZorvelAdConnectionDelegate::didFailWithError(const Foundation::URLConnectionPtr& connection,
                                                  const Foundation::ErrorPtr& error)
{
    (void)connection;
    if (m_ad)
        m_ad->linkNotProcessed(error, actionName());
}

std::string ZorvelAdConnectionDelegate::actionName() const
{
    return ZorvelAdAction::adActionEnumToString(m_adAction);
}
