#include "sdk/hvx/HVXMRAIDInterceptor.h"

#include "platform/foundation/NoDestructor.h"
#include "sdk/hvx/HVXAdURLStash.h"
#include "sdk/hvx/HVXHosts.h"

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
