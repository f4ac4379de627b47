#include "sdk/tamblet/ZQBAdsReachability.h"

#include "platform/foundation/NotificationCenter.h"

#include <arpa/inet.h>

using SystemConfiguration::NetworkReachability;

std::shared_ptr<ZQBAdsReachability> ZQBAdsReachability::reachabilityWithHostName(const std::string& hostName)
{
    auto reference = NetworkReachability::createWithName(hostName);
    if (!reference)
        return nullptr;
    return std::make_shared<ZQBAdsReachability>(std::move(reference), false);
}

std::shared_ptr<ZQBAdsReachability> ZQBAdsReachability::reachabilityWithAddress(const sockaddr_in& address)
{
    auto reference = NetworkReachability::createWithAddress(address);
    if (!reference)
        return nullptr;
    return std::make_shared<ZQBAdsReachability>(std::move(reference), false);
}

std::shared_ptr<ZQBAdsReachability> ZQBAdsReachability::reachabilityForInternetConnection()
{
    sockaddr_in zero{};
    zero.sin_family = AF_INET;
    return reachabilityWithAddress(zero);
}

std::shared_ptr<ZQBAdsReachability> ZQBAdsReachability::reachabilityForLocalWiFi()
{
    sockaddr_in linkLocal{};
    linkLocal.sin_family = AF_INET;
    linkLocal.sin_addr.s_addr = htonl(0xA9FE0000); // 169.254.0.0
    auto reference = NetworkReachability::createWithAddress(linkLocal);
    if (!reference)
        return nullptr;
    return std::make_shared<ZQBAdsReachability>(std::move(reference), true);
}

ZQBAdsReachability::ZQBAdsReachability(std::shared_ptr<NetworkReachability> reachabilityRef,
                                       bool localWiFiRef)
    : m_reachabilityRef(std::move(reachabilityRef)), m_localWiFiRef(localWiFiRef)
{
}

ZQBAdsReachability::~ZQBAdsReachability()
{
    m_reachabilityRef->setCallback({});
    if (auto loop = m_scheduledLoop.lock())
        m_reachabilityRef->unscheduleFromRunLoop(*loop, Foundation::DefaultRunLoopMode);
}

bool ZQBAdsReachability::startNotifier()
{
    std::weak_ptr<ZQBAdsReachability> weak = weakSelf<ZQBAdsReachability>();
    bool registered = m_reachabilityRef->setCallback([weak](NetworkReachability&, Flags, void*) {
        if (auto reachability = weak.lock())
            Foundation::NotificationCenter::defaultCenter().post(kNetworkReachabilityChangedNotification,
                                                                 Foundation::Value(reachability));
    });
    if (!registered)
        return false;
    Foundation::RunLoop& loop = Foundation::RunLoop::current();
    if (!m_reachabilityRef->scheduleWithRunLoop(loop, Foundation::DefaultRunLoopMode))
        return false;
    m_scheduledLoop = loop.shared();
    return true;
}

void ZQBAdsReachability::stopNotifier()
{
    m_reachabilityRef->unscheduleFromRunLoop(Foundation::RunLoop::current(), Foundation::DefaultRunLoopMode);
    m_scheduledLoop.reset();
}

ZQBAdsReachability::NetworkStatus ZQBAdsReachability::currentReachabilityStatus() const
{
    Flags flags = 0;
    if (!m_reachabilityRef->getFlags(flags))
        flags = 0;
    return m_localWiFiRef ? localWiFiStatusForFlags(flags) : networkStatusForFlags(flags);
}

bool ZQBAdsReachability::connectionRequired() const
{
    Flags flags = 0;
    return m_reachabilityRef->getFlags(flags) && (flags & NetworkReachability::FlagsConnectionRequired);
}

ZQBAdsReachability::NetworkStatus ZQBAdsReachability::networkStatusForFlags(Flags flags) const
{
    if (!(flags & NetworkReachability::FlagsReachable))
        return NotReachable;
    if (flags & NetworkReachability::FlagsIsWWAN)
        return ReachableViaWWAN;
    if (!(flags & NetworkReachability::FlagsConnectionRequired))
        return ReachableViaWiFi;
    if ((flags &
         (NetworkReachability::FlagsConnectionOnDemand | NetworkReachability::FlagsConnectionOnTraffic)) &&
        !(flags & NetworkReachability::FlagsInterventionRequired))
        return ReachableViaWiFi;
    return NotReachable;
}

ZQBAdsReachability::NetworkStatus ZQBAdsReachability::localWiFiStatusForFlags(Flags flags) const
{
    return (flags & NetworkReachability::FlagsReachable) && (flags & NetworkReachability::FlagsIsDirect)
               ? ReachableViaWiFi
               : NotReachable;
}
