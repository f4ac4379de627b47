#include "libs/http/Reachability.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <arpa/inet.h>

#include <cstdint>
#include <cstring>

using SystemConfiguration::NetworkReachability;

namespace {

constexpr const char* kInternetConnectionKey = "InternetConnection";
constexpr const char* kLocalWiFiKey = "LocalWiFiConnection";

[[noreturn]] void assertionFailed(const char* message)
{
    Foundation::Exception::raise(Foundation::InternalInconsistencyException, message);
}

} // namespace

void ReachabilityCallback(NetworkReachability& /*target*/, Reachability::Flags /*flags*/, void* info)
{
    if (!info)
        assertionFailed("info was NULL in ReachabilityCallback");
    auto* reachability = dynamic_cast<Reachability*>(static_cast<Foundation::Object*>(info));
    if (!reachability)
        assertionFailed("info was the wrong class in ReachabilityCallback");
    // The context is not retained: an object already on its way out posts nothing.
    std::shared_ptr<Foundation::Object> object = reachability->weak_from_this().lock();
    if (!object)
        return;
    Foundation::NotificationCenter::defaultCenter().post(NetworkReachabilityChangedNotification,
                                                         Foundation::Value(object));
}

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(const std::string& hostName)
{
    auto reference = NetworkReachability::createWithName(hostName);
    if (!reference)
        return nullptr;
    auto reachability = std::make_shared<Reachability>(std::move(reference));
    reachability->setKey(hostName);
    return reachability;
}

std::shared_ptr<Reachability> Reachability::reachabilityWithAddress(const sockaddr_in& hostAddress)
{
    auto reference = NetworkReachability::createWithAddress(hostAddress);
    if (!reference)
        return nullptr;
    auto reachability = std::make_shared<Reachability>(std::move(reference));
    uint8_t bytes[4];
    std::memcpy(bytes, &hostAddress.sin_addr.s_addr, sizeof bytes);
    reachability->setKey(Foundation::format("%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]));
    return reachability;
}

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection()
{
    sockaddr_in zeroAddress{};
    zeroAddress.sin_family = AF_INET;
    auto reachability = reachabilityWithAddress(zeroAddress);
    if (reachability)
        reachability->setKey(kInternetConnectionKey);
    return reachability;
}

std::shared_ptr<Reachability> Reachability::reachabilityForLocalWiFi()
{
    sockaddr_in linkLocal{};
    linkLocal.sin_family = AF_INET;
    linkLocal.sin_addr.s_addr = htonl(0xA9FE0000u); // 169.254.0.0
    auto reachability = reachabilityWithAddress(linkLocal);
    if (reachability)
        reachability->setKey(kLocalWiFiKey);
    return reachability;
}

Reachability::Reachability(std::shared_ptr<NetworkReachability> reachabilityRef)
    : m_reachabilityRef(std::move(reachabilityRef))
{
}

Reachability::~Reachability()
{
    if (m_reachabilityRef) {
        stopNotifier();
        // The reference may still be scheduled on another thread's loop; without the
        // callback nothing reaches this object once it is gone.
        m_reachabilityRef->setCallback({});
        m_reachabilityRef.reset();
    }
    setKey({});
}

bool Reachability::startNotifier()
{
    if (!m_reachabilityRef)
        return false;
    if (!m_reachabilityRef->setCallback(ReachabilityCallback, static_cast<Foundation::Object*>(this)))
        return false;
    return m_reachabilityRef->scheduleWithRunLoop(Foundation::RunLoop::current(),
                                                  Foundation::DefaultRunLoopMode);
}

void Reachability::stopNotifier()
{
    if (m_reachabilityRef)
        m_reachabilityRef->unscheduleFromRunLoop(Foundation::RunLoop::current(),
                                                 Foundation::DefaultRunLoopMode);
}

void Reachability::requireReference(const char* message) const
{
    if (!m_reachabilityRef)
        assertionFailed(message);
}

bool Reachability::readFlags(Flags& flags) const
{
    flags = 0;
    return m_reachabilityRef->getFlags(flags);
}

NetworkStatus Reachability::networkStatusForFlags(Flags flags) const
{
    if (!(flags & NetworkReachability::FlagsReachable))
        return ReachabilityStatusNone;
    if (key() == kLocalWiFiKey)
        return (flags & NetworkReachability::FlagsIsDirect) ? ReachabilityStatusWiFi : ReachabilityStatusNone;
    if (flags & NetworkReachability::FlagsIsWWAN)
        return ReachabilityStatusWWAN;
    const Flags rest =
        flags & ~(NetworkReachability::FlagsReachable | NetworkReachability::FlagsIsLocalAddress |
                  NetworkReachability::FlagsIsDirect);
    if (rest ==
        (NetworkReachability::FlagsTransientConnection | NetworkReachability::FlagsConnectionRequired))
        return ReachabilityStatusNone;
    if (flags & NetworkReachability::FlagsTransientConnection)
        return ReachabilityStatusWiFi;
    if (rest == 0)
        return ReachabilityStatusWiFi;
    return (flags & NetworkReachability::FlagsConnectionRequired) ? ReachabilityStatusWiFi
                                                                  : ReachabilityStatusNone;
}

NetworkStatus Reachability::currentReachabilityStatus() const
{
    requireReference("currentReachabilityStatus called with NULL reachabilityRef");
    Flags flags;
    if (!readFlags(flags))
        return ReachabilityStatusNone;
    return networkStatusForFlags(flags);
}

bool Reachability::isReachable() const
{
    requireReference("isReachable called with NULL reachabilityRef");
    Flags flags;
    return readFlags(flags) && networkStatusForFlags(flags) != ReachabilityStatusNone;
}

bool Reachability::isReachableViaWWAN() const
{
    requireReference("isReachableViaWWAN called with NULL reachabilityRef");
    Flags flags;
    return readFlags(flags) && networkStatusForFlags(flags) == ReachabilityStatusWWAN;
}

bool Reachability::isReachableViaWiFi() const
{
    requireReference("isReachableViaWiFi called with NULL reachabilityRef");
    Flags flags;
    return readFlags(flags) && networkStatusForFlags(flags) == ReachabilityStatusWiFi;
}

bool Reachability::isConnectionRequired() const
{
    requireReference("isConnectionRequired called with NULL reachabilityRef");
    Flags flags;
    return readFlags(flags) && (flags & NetworkReachability::FlagsConnectionRequired);
}

bool Reachability::isConnectionOnDemand() const
{
    requireReference("isConnectionIsOnDemand called with NULL reachabilityRef");
    Flags flags;
    return readFlags(flags) && (flags & NetworkReachability::FlagsConnectionRequired) &&
           (flags &
            (NetworkReachability::FlagsConnectionOnTraffic | NetworkReachability::FlagsConnectionOnDemand));
}

bool Reachability::isInterventionRequired() const
{
    requireReference("isInterventionRequired called with NULL reachabilityRef");
    Flags flags;
    return readFlags(flags) && (flags & NetworkReachability::FlagsConnectionRequired) &&
           (flags & NetworkReachability::FlagsInterventionRequired);
}

Reachability::Flags Reachability::reachabilityFlags() const
{
    requireReference("reachabilityFlags called with NULL reachabilityRef");
    Flags flags;
    return readFlags(flags) ? flags : 0;
}

std::string Reachability::key() const
{
    std::lock_guard lock(m_keyMutex);
    return m_key;
}

void Reachability::setKey(std::string key)
{
    std::lock_guard lock(m_keyMutex);
    m_key = std::move(key);
}

bool Reachability::isEqual(const Foundation::Object& other) const
{
    auto* reachability = dynamic_cast<const Reachability*>(&other);
    return reachability && reachability->key() == key();
}
