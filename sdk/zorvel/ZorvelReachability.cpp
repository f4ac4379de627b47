#include "sdk/zorvel/ZorvelReachability.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <arpa/inet.h>

using SystemConfiguration::NetworkReachability;

std::shared_ptr<ZorvelReachability>
ZorvelReachability::zorvelReachabilityWithHostName(const std::string& hostName)
{
    auto reachability = NetworkReachability::createWithName(hostName);
    if (!reachability)
        return nullptr;
    return std::make_shared<ZorvelReachability>(std::move(reachability), hostName);
}

std::shared_ptr<ZorvelReachability>
ZorvelReachability::zorvelReachabilityWithAddress(const sockaddr_in& address)
{
    auto reachability = NetworkReachability::createWithAddress(address);
    if (!reachability)
        return nullptr;
    return std::make_shared<ZorvelReachability>(std::move(reachability),
                                                zorvelMakeAddressKey(address.sin_addr.s_addr));
}

std::string ZorvelReachability::zorvelMakeAddressKey(in_addr_t address)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&address);
    return Foundation::format("%d.%d.%d.%d", int(bytes[0]), int(bytes[1]), int(bytes[2]), int(bytes[3]));
}

std::shared_ptr<ZorvelReachability> ZorvelReachability::zorvelReachabilityForInternetConnection()
{
    sockaddr_in zero{};
    zero.sin_family = AF_INET;
    auto reachability = zorvelReachabilityWithAddress(zero);
    if (reachability)
        reachability->setKey(InternetConnectionKey);
    return reachability;
}

std::shared_ptr<ZorvelReachability> ZorvelReachability::zorvelReachabilityForLocalWiFi()
{
    sockaddr_in linkLocal{};
    linkLocal.sin_family = AF_INET;
    linkLocal.sin_addr.s_addr = htonl(0xA9FE0000); // 169.254.0.0
    auto reachability = zorvelReachabilityWithAddress(linkLocal);
    if (reachability)
        reachability->setKey(LocalWiFiConnectionKey);
    return reachability;
}

ZorvelReachability::ZorvelReachability(std::shared_ptr<NetworkReachability> reachability, std::string key)
    : m_reachability(std::move(reachability)), m_key(std::move(key))
{
}

ZorvelReachability::~ZorvelReachability()
{
    m_reachability->setCallback({});
    if (auto loop = m_scheduledLoop.lock())
        m_reachability->unscheduleFromRunLoop(*loop, Foundation::DefaultRunLoopMode);
}

std::string ZorvelReachability::key() const
{
    std::lock_guard lock(m_mutex);
    return m_key;
}

void ZorvelReachability::setKey(std::string key)
{
    std::lock_guard lock(m_mutex);
    m_key = std::move(key);
}

bool ZorvelReachability::zorvelStartNotifier()
{
    std::weak_ptr<ZorvelReachability> weak = weakSelf<ZorvelReachability>();
    bool registered = m_reachability->setCallback([weak](NetworkReachability&, Flags, void*) {
        if (auto wrapper = weak.lock())
            Foundation::NotificationCenter::defaultCenter().post(ZorvelReachabilityChangedNotification,
                                                                 Foundation::Value(wrapper));
    });
    if (!registered)
        return false;
    Foundation::RunLoop& loop = Foundation::RunLoop::current();
    if (!m_reachability->scheduleWithRunLoop(loop, Foundation::DefaultRunLoopMode))
        return false;
    m_scheduledLoop = loop.shared();
    return true;
}

void ZorvelReachability::zorvelStopNotifier()
{
    m_reachability->unscheduleFromRunLoop(Foundation::RunLoop::current(), Foundation::DefaultRunLoopMode);
    m_scheduledLoop.reset();
}

ZorvelReachability::Status ZorvelReachability::zorvelNetworkStatusForFlags(Flags flags) const
{
    if (!(flags & NetworkReachability::FlagsReachable))
        return NotReachable;
    if (key() == LocalWiFiConnectionKey)
        return (flags & NetworkReachability::FlagsIsDirect) ? ReachableViaWiFi : NotReachable;
    if (flags & NetworkReachability::FlagsIsWWAN)
        return ReachableViaWWAN;
    Flags rest = flags & ~(NetworkReachability::FlagsReachable | NetworkReachability::FlagsIsLocalAddress |
                           NetworkReachability::FlagsIsDirect);
    if (rest ==
        (NetworkReachability::FlagsConnectionRequired | NetworkReachability::FlagsTransientConnection))
        return NotReachable;
    if ((rest & NetworkReachability::FlagsTransientConnection) || rest == 0 ||
        (rest & NetworkReachability::FlagsConnectionRequired))
        return ReachableViaWiFi;
    return NotReachable;
}

ZorvelReachability::Status ZorvelReachability::zorvelCurrentReachabilityStatus() const
{
    Flags flags = 0;
    if (!m_reachability->getFlags(flags))
        return NotReachable;
    return zorvelNetworkStatusForFlags(flags);
}

ZorvelReachability::Flags ZorvelReachability::zorvelReachabilityFlags() const
{
    Flags flags = 0;
    if (!m_reachability->getFlags(flags))
        return 0;
    return flags;
}

bool ZorvelReachability::isZorvelReachable() const
{
    Flags flags = 0;
    return m_reachability->getFlags(flags) && zorvelNetworkStatusForFlags(flags) != NotReachable;
}

bool ZorvelReachability::isZorvelReachableViaWiFi() const
{
    return zorvelCurrentReachabilityStatus() == ReachableViaWiFi;
}

bool ZorvelReachability::isZorvelReachableViaWWAN() const
{
    return zorvelCurrentReachabilityStatus() == ReachableViaWWAN;
}

bool ZorvelReachability::isZorvelConnectionRequired() const
{
    return zorvelReachabilityFlags() & NetworkReachability::FlagsConnectionRequired;
}

bool ZorvelReachability::isZorvelConnectionOnDemand() const
{
    Flags flags = zorvelReachabilityFlags();
    return (flags & NetworkReachability::FlagsConnectionRequired) &&
           (flags &
            (NetworkReachability::FlagsConnectionOnTraffic | NetworkReachability::FlagsConnectionOnDemand));
}

bool ZorvelReachability::isZorvelUserInterventionRequired() const
{
    Flags flags = zorvelReachabilityFlags();
    return (flags & NetworkReachability::FlagsConnectionRequired) &&
           (flags & NetworkReachability::FlagsInterventionRequired);
}

bool ZorvelReachability::isZorvelReachabilityEqual(const ZorvelReachability& other) const
{
    return key() == other.key();
}
