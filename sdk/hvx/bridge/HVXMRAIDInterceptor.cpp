#include "sdk/hvx/bridge/HVXMRAIDInterceptor.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/String.h"
#include "platform/foundation/Thread.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLResponse.h"
#include "sdk/hvx/HVXHosts.h"
#include "sdk/hvx/bridge/HVXAdURLStash.h"
#include "sdk/hvx/bridge/HVXBannerWebViewDelegate.h"
#include "sdk/hvx/bridge/HVXWebView.h"

#include <mutex>
#include <set>

namespace {

struct InterceptorSettings {
    std::mutex classLock;
    bool allowed = false;
    int counter = 0;
    std::optional<std::string> banner;
    std::optional<std::string> expandedBanner;
    std::optional<std::string> interstitial;
    std::set<std::string> implementationPaths;
};

InterceptorSettings& interceptorSettings()
{
    static Foundation::NoDestructor<InterceptorSettings> instance;
    return instance.get();
}

// Every entry point runs the one-time set-up first, as the platform's +initialize does before
// the first message to a class.
InterceptorSettings& initializedSettings()
{
    HVXMRAIDInterceptor::initialize();
    return interceptorSettings();
}

void rebuildPaths(InterceptorSettings& s)
{
    if (s.banner && s.expandedBanner && s.interstitial)
        s.implementationPaths = {*s.banner, *s.expandedBanner, *s.interstitial};
}

void setInterceptorPath(std::optional<std::string> InterceptorSettings::*field,
                        const std::optional<std::string>& path)
{
    InterceptorSettings& s = initializedSettings();
    std::lock_guard lock(s.classLock);
    if (s.*field != path)
        s.*field = path;
    rebuildPaths(s);
}

std::optional<std::string> interceptorPath(std::optional<std::string> InterceptorSettings::*field)
{
    InterceptorSettings& s = initializedSettings();
    std::lock_guard lock(s.classLock);
    return s.*field;
}

} // namespace

void HVXMRAIDInterceptor::initialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        resetToDefaultPaths();
        Foundation::URLProtocol::registerClass(protocolClass());
        InterceptorSettings& s = interceptorSettings();
        std::lock_guard lock(s.classLock);
        s.allowed = true;
    });
}

void HVXMRAIDInterceptor::allow()
{
    InterceptorSettings& s = initializedSettings();
    std::lock_guard lock(s.classLock);
    s.allowed = true;
}

void HVXMRAIDInterceptor::disallow()
{
    InterceptorSettings& s = initializedSettings();
    std::lock_guard lock(s.classLock);
    s.allowed = false;
}

bool HVXMRAIDInterceptor::isAllowed()
{
    InterceptorSettings& s = initializedSettings();
    std::lock_guard lock(s.classLock);
    return s.allowed;
}

void HVXMRAIDInterceptor::enableCanInitWithRequest()
{
    InterceptorSettings& s = initializedSettings();
    std::lock_guard lock(s.classLock);
    ++s.counter;
}

void HVXMRAIDInterceptor::disableCanInitWithRequest()
{
    InterceptorSettings& s = initializedSettings();
    std::lock_guard lock(s.classLock);
    --s.counter;
}

void HVXMRAIDInterceptor::resetCanInitWithRequestCounter()
{
    InterceptorSettings& s = initializedSettings();
    std::lock_guard lock(s.classLock);
    s.counter = 0;
}

bool HVXMRAIDInterceptor::canInitWithRequestIsEnabled()
{
    InterceptorSettings& s = initializedSettings();
    {
        // The class lock is let go before the stash (with its own lock) is asked.
        std::lock_guard lock(s.classLock);
        if (!s.allowed || s.counter == 0)
            return false;
    }
    return HVXAdURLStash::hasStashedURLs();
}

void HVXMRAIDInterceptor::setBannerImplementationPath(const std::optional<std::string>& path)
{
    setInterceptorPath(&InterceptorSettings::banner, path);
}

void HVXMRAIDInterceptor::setExpandedBannerImplementationPath(const std::optional<std::string>& path)
{
    setInterceptorPath(&InterceptorSettings::expandedBanner, path);
}

void HVXMRAIDInterceptor::setInterstitialImplementationPath(const std::optional<std::string>& path)
{
    setInterceptorPath(&InterceptorSettings::interstitial, path);
}

std::optional<std::string> HVXMRAIDInterceptor::bannerImplementationPath()
{
    return interceptorPath(&InterceptorSettings::banner);
}

std::optional<std::string> HVXMRAIDInterceptor::expandedBannerImplementationPath()
{
    return interceptorPath(&InterceptorSettings::expandedBanner);
}

std::optional<std::string> HVXMRAIDInterceptor::interstitialImplementationPath()
{
    return interceptorPath(&InterceptorSettings::interstitial);
}

void HVXMRAIDInterceptor::updateImplementationsPaths()
{
    InterceptorSettings& s = initializedSettings();
    std::lock_guard lock(s.classLock);
    rebuildPaths(s);
}

bool HVXMRAIDInterceptor::urlIsAnImplementationPath(const std::optional<Foundation::URL>& url)
{
    if (!url)
        return false;
    InterceptorSettings& s = initializedSettings();
    std::lock_guard lock(s.classLock);
    return s.implementationPaths.count(url->absoluteString()) > 0;
}

void HVXMRAIDInterceptor::resetToDefaultPaths()
{
    std::string media = HVXHosts::current().mediaOrigin;
    InterceptorSettings& s = interceptorSettings();
    std::lock_guard lock(s.classLock);
    s.banner = media + BannerPath;
    s.expandedBanner = media + ExpandedBannerPath;
    s.interstitial = media + InterstitialPath;
    rebuildPaths(s);
}

HVXMRAIDInterceptor::HVXMRAIDInterceptor(Foundation::URLRequestPtr request,
                                         Foundation::CachedURLResponsePtr cachedResponse,
                                         std::shared_ptr<Foundation::URLProtocolClient> client)
    : Named(std::move(request), std::move(cachedResponse), std::move(client))
{
}

Foundation::URLProtocolClassPtr HVXMRAIDInterceptor::protocolClass()
{
    return Foundation::URLProtocol::classOf<HVXMRAIDInterceptor>("HVXMRAIDInterceptor");
}

std::optional<Foundation::URL>
HVXMRAIDInterceptor::refererURLFromRequest(const Foundation::URLRequest& request)
{
    std::optional<std::string> referer = request.valueForHTTPHeaderField("Referer");
    if (!referer || referer->empty())
        return std::nullopt;
    return Foundation::URL::fromString(*referer);
}

bool HVXMRAIDInterceptor::shouldRedirectForMRAID(const Foundation::URLRequest& request)
{
    std::optional<Foundation::URL> url = request.url();
    return url && !urlIsAnImplementationPath(url) && url->lastPathComponent() == "mraid.js";
}

bool HVXMRAIDInterceptor::canInitWithRequest(const Foundation::URLRequestPtr& request)
{
    // Asked for every request of the process, on the loading threads: the cheap class-wide
    // checks first, and no web view is taken into this thread's hands.
    if (!request || !canInitWithRequestIsEnabled())
        return false;
    return shouldRedirectForMRAID(*request) && HVXAdURLStash::hasViewForURL(refererURLFromRequest(*request));
}

std::optional<std::string> HVXMRAIDInterceptor::mraidLocationToLoad() const
{
    std::lock_guard lock(m_lock);
    return m_mraidLocationToLoad;
}

void HVXMRAIDInterceptor::startLoading()
{
    Dispatch::Queue::main().async([self = self<HVXMRAIDInterceptor>()] { self->prepareAndLoad(); });
}

void HVXMRAIDInterceptor::stopLoading()
{
    m_stopped = true;
}

void HVXMRAIDInterceptor::prepareAndLoad()
{
    if (m_stopped)
        return;
    std::optional<std::string> location;
    if (std::optional<Foundation::URL> referer = refererURLFromRequest(*request())) {
        std::shared_ptr<HVXWebView> view = HVXAdURLStash::viewForURL(referer);
        auto bannerDelegate =
            view ? std::dynamic_pointer_cast<HVXBannerWebViewDelegate>(view->delegate()) : nullptr;
        if (bannerDelegate) {
            std::shared_ptr<HVXSlotInterface> slot = bannerDelegate->slot();
            location = slot && slot->isInterstitial() ? interstitialImplementationPath()
                                                      : bannerImplementationPath();
            if (slot)
                slot->setIsMRAID(true);
        } else {
            location = expandedBannerImplementationPath();
        }
    }
    {
        std::lock_guard lock(m_lock);
        m_mraidLocationToLoad = location;
    }
    std::optional<Foundation::URL> url = location ? Foundation::URL::fromString(*location) : std::nullopt;
    // The container script runs inside the ad's page: only over https.
    if (!url || Foundation::lowercase(url->scheme().value_or("")) != "https") {
        fail();
        return;
    }
    auto scriptRequest = Foundation::MutableURLRequest::create(url);
    scriptRequest->setBodyLimit(BodyLimit);
    scriptRequest->setTotalTimeLimit(TotalTimeLimit);
    Foundation::URLConnection::sendAsynchronousRequest(
        scriptRequest, nullptr,
        [self = self<HVXMRAIDInterceptor>()](const Foundation::URLResponsePtr&,
                                             const std::optional<Foundation::Data>& data,
                                             const Foundation::ErrorPtr&) {
            // A fetch that failed answers an empty script.
            self->answer(data.value_or(Foundation::Data()));
        });
}

void HVXMRAIDInterceptor::answer(const Foundation::Data& script)
{
    if (m_stopped)
        return;
    auto response = std::make_shared<Foundation::URLResponse>(
        Foundation::URL::fromString(mraidLocationToLoad().value_or("")), "application/javascript",
        int64_t(script.length()), std::nullopt);
    client()->didReceiveResponse(*this, response, Foundation::URLCacheStoragePolicy::Allowed);
    if (!script.empty())
        client()->didLoadData(*this, script);
    client()->didFinishLoading(*this);
}

void HVXMRAIDInterceptor::fail()
{
    if (m_stopped)
        return;
    client()->didFailWithError(
        *this, std::make_shared<Foundation::Error>(Foundation::CocoaErrorDomain, NoLocationErrorCode));
}
