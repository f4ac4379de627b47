#include "sdk/cadrelle/CdAdapterManager.h"

#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/runtime/Class.h"
#include "sdk/cadrelle/CadrelleIAdAdapter.h"

void CdAdapterManager::setParams(const std::shared_ptr<UIKit::View>& rootView, const std::string& appId,
                                 const std::string& portal,
                                 const std::shared_ptr<UIKit::Pasteboard>& pasteboard,
                                 const std::string& trackingDomain, int alignment)
{
    m_cdRootView = rootView;
    m_cdAppId = appId;
    m_cdPortal = portal;
    m_cdPasteboard = pasteboard;
    m_trackingDomain = trackingDomain;
    m_align = alignment;
}

Foundation::Dictionary CdAdapterManager::getAvailableAdapters()
{
    Foundation::Dictionary adapters;
    if (!Runtime::classNamed(IAdAdapterClassName))
        return adapters;
    adapters.set("iAd", "true");
    if (!m_iAd) {
        m_iAd = std::dynamic_pointer_cast<CadrelleIAdAdapter>(Runtime::instantiate(IAdAdapterClassName));
        if (m_iAd) {
            m_iAd->setAlignment(m_align);
            m_iAd->setCdManager(weakSelf<CdAdapterManager>());
        }
    }
    return adapters;
}

void CdAdapterManager::requestBannerAd()
{
    if (auto root = m_cdRootView.lock(); m_iAd && root)
        m_iAd->requestBannerAd(root);
}

void CdAdapterManager::requestTextAd()
{
    if (auto root = m_cdRootView.lock(); m_iAd && root)
        m_iAd->requestTextAd(root);
}

void CdAdapterManager::requestRectangleAd()
{
    if (auto root = m_cdRootView.lock(); m_iAd && root)
        m_iAd->requestRectangleAd(root);
}

void CdAdapterManager::requestInterstitialAd()
{
    if (auto root = m_cdRootView.lock(); m_iAd && root)
        m_iAd->requestInterstitialAd(root);
}

void CdAdapterManager::closeInterstitialAd()
{
    if (auto root = m_cdRootView.lock())
        root->removeFromSuperview();
    m_cdRootView.reset();
}

std::string CdAdapterManager::trackingAddress(const std::string& event, const std::string& value,
                                              const std::string& engine) const
{
    // Each piece is one path segment: an id holding "/", "?" or "#" must not add or end one.
    std::string address = m_trackingDomain + "actions" + "/client/" + event;
    for (const std::string* segment : {&m_cdAppId, &value, &engine, &m_cdPortal, &m_cdCid})
        address.append("/").append(Foundation::percentEscape(*segment, "-._~"));
    return address;
}

void CdAdapterManager::report(const std::string& event, const std::string& value, const std::string& engine)
{
    Foundation::checkMainThread();
    if (m_cdPasteboard && m_cdPasteboard->numberOfItems() > 0)
        if (std::optional<Foundation::Data> cid = m_cdPasteboard->dataForPasteboardType("cadrelleCid");
            cid && Foundation::isValidUTF8(cid->view()))
            m_cdCid = cid->toString();
    auto request = Foundation::MutableURLRequest::create(
        Foundation::URL::fromString(trackingAddress(event, value, engine)),
        Foundation::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, TrackingTimeLimit.count());
    request->setBodyLimit(TrackingBodyLimit);
    request->setTotalTimeLimit(TrackingTimeLimit);
    // The connection keeps itself until its load ends; nothing hears the answer.
    Foundation::URLConnection::create(request, std::make_shared<Foundation::URLConnectionDelegate>());
}

void CdAdapterManager::reportImpression(const std::string& value, const std::string& engine)
{
    report("impression", value, engine);
    send(CdAdapterEventImpression);
}

void CdAdapterManager::reportClick(const std::string& value, const std::string& engine)
{
    report("click", value, engine);
    send(CdAdapterEventClick);
}

void CdAdapterManager::reportFail()
{
    send(CdAdapterEventFailed);
}

void CdAdapterManager::reportAppShouldResume()
{
    send(CdAdapterEventResume);
}

void CdAdapterManager::reportAdDismissed()
{
    send(CdAdapterEventDismissed);
}

void CdAdapterManager::send(int event)
{
    if (auto delegate = m_delegate.lock())
        delegate->cdAdapterEvent(event);
}

void CdAdapterManager::hideCadrelleAd()
{
    if (auto delegate = m_delegate.lock())
        delegate->hideCadrelleAd();
}

void CdAdapterManager::showCadrelleAd()
{
    if (auto delegate = m_delegate.lock())
        delegate->showCadrelleAd();
}
