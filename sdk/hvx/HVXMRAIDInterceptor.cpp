#include "sdk/hvx/HVXMRAIDInterceptor.h"

#include "platform/foundation/NoDestructor.h"
#include "sdk/hvx/HVXAdURLStash.h"
#include "sdk/hvx/HVXHosts.h"

#include <mutex>
#include <set>

namespace {

struct Settings {
    std::mutex classLock;
    bool allowed = false;
    int counter = 0;
    std::optional<std::string> banner;
    std::optional<std::string> expandedBanner;
    std::optional<std::string> interstitial;
    std::set<std::string> implementationPaths;
};

Settings& settings()
{
    static Foundation::NoDestructor<Settings> instance;
    return instance.get();
}

// Every entry point runs the one-time set-up first, as the platform's +initialize does before
// the first message to a class.
Settings& initialized()
{
    HVXMRAIDInterceptor::initialize();
    return settings();
}

void rebuildPaths(Settings& s)
{
    if (s.banner && s.expandedBanner && s.interstitial)
        s.implementationPaths = {*s.banner, *s.expandedBanner, *s.interstitial};
}

void setPath(std::optional<std::string> Settings::*field, const std::optional<std::string>& path)
{
    Settings& s = initialized();
    std::lock_guard lock(s.classLock);
    if (s.*field != path)
        s.*field = path;
    rebuildPaths(s);
}

std::optional<std::string> path(std::optional<std::string> Settings::*field)
{
    Settings& s = initialized();
    std::lock_guard lock(s.classLock);
    return s.*field;
}

} // namespace

void HVXMRAIDInterceptor::initialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        resetToDefaultPaths();
        Settings& s = settings();
        std::lock_guard lock(s.classLock);
        s.allowed = true;
    });
}

void HVXMRAIDInterceptor::allow()
{
    Settings& s = initialized();
    std::lock_guard lock(s.classLock);
    s.allowed = true;
}

void HVXMRAIDInterceptor::disallow()
{
    Settings& s = initialized();
    std::lock_guard lock(s.classLock);
    s.allowed = false;
}

bool HVXMRAIDInterceptor::isAllowed()
{
    Settings& s = initialized();
    std::lock_guard lock(s.classLock);
    return s.allowed;
}

void HVXMRAIDInterceptor::enableCanInitWithRequest()
{
    Settings& s = initialized();
    std::lock_guard lock(s.classLock);
    ++s.counter;
}

void HVXMRAIDInterceptor::disableCanInitWithRequest()
{
    Settings& s = initialized();
    std::lock_guard lock(s.classLock);
    --s.counter;
}

void HVXMRAIDInterceptor::resetCanInitWithRequestCounter()
{
    Settings& s = initialized();
    std::lock_guard lock(s.classLock);
    s.counter = 0;
}

bool HVXMRAIDInterceptor::canInitWithRequestIsEnabled()
{
    Settings& s = initialized();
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
    setPath(&Settings::banner, path);
}

void HVXMRAIDInterceptor::setExpandedBannerImplementationPath(const std::optional<std::string>& path)
{
    setPath(&Settings::expandedBanner, path);
}

void HVXMRAIDInterceptor::setInterstitialImplementationPath(const std::optional<std::string>& path)
{
    setPath(&Settings::interstitial, path);
}

std::optional<std::string> HVXMRAIDInterceptor::bannerImplementationPath()
{
    return path(&Settings::banner);
}

std::optional<std::string> HVXMRAIDInterceptor::expandedBannerImplementationPath()
{
    return path(&Settings::expandedBanner);
}

std::optional<std::string> HVXMRAIDInterceptor::interstitialImplementationPath()
{
    return path(&Settings::interstitial);
}

void HVXMRAIDInterceptor::updateImplementationsPaths()
{
    Settings& s = initialized();
    std::lock_guard lock(s.classLock);
    rebuildPaths(s);
}

bool HVXMRAIDInterceptor::urlIsAnImplementationPath(const std::optional<Foundation::URL>& url)
{
    if (!url)
        return false;
    Settings& s = initialized();
    std::lock_guard lock(s.classLock);
    return s.implementationPaths.count(url->absoluteString()) > 0;
}

void HVXMRAIDInterceptor::resetToDefaultPaths()
{
    std::string media = HVXHosts::current().mediaOrigin;
    Settings& s = settings();
    std::lock_guard lock(s.classLock);
    s.banner = media + BannerPath;
    s.expandedBanner = media + ExpandedBannerPath;
    s.interstitial = media + InterstitialPath;
    rebuildPaths(s);
}
