#include "sdk/drovane/DVReachability.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "sdk/drovane/DVLogger.h"

using SystemConfiguration::NetworkReachability;

std::shared_ptr<DVReachability> DVReachability::reachabilityWithHostName(const std::string& hostName)
{
    auto reference = NetworkReachability::createWithName(hostName);
    if (!reference)
        return nullptr;
    return std::make_shared<DVReachability>(std::move(reference));
}

DVNetworkStatus DVReachability::statusOf(const std::shared_ptr<DVReachability>& reachability)
{
    return reachability ? reachability->currentReachabilityStatus() : DVNotReachable;
}

DVNetworkStatus DVReachability::currentReachabilityStatus() const
{
    if (!m_reachabilityRef)
        Foundation::Exception::raise(Foundation::InternalInconsistencyException,
                                     "currentNetworkStatus called with NULL reachabilityRef");
    NetworkReachability::Flags flags = 0;
    if (!m_reachabilityRef->getFlags(flags))
        return DVNotReachable;
    return networkStatusForFlags(flags);
}

DVNetworkStatus DVReachability::networkStatusForFlags(uint32_t flags) const
{
    auto letter = [flags](uint32_t bit, char c) { return (flags & bit) ? c : '-'; };
    DVLogger::log(8, "DVReachability", __LINE__, "PrintReachabilityFlags",
                  Foundation::format(
                      "Reachability: %c%c %c%c%c%c%c%c%c %s\n", letter(NetworkReachability::FlagsIsWWAN, 'W'),
                      letter(NetworkReachability::FlagsReachable, 'R'),
                      letter(NetworkReachability::FlagsTransientConnection, 't'),
                      letter(NetworkReachability::FlagsConnectionRequired, 'c'),
                      letter(NetworkReachability::FlagsConnectionOnTraffic, 'C'),
                      letter(NetworkReachability::FlagsInterventionRequired, 'i'),
                      letter(NetworkReachability::FlagsConnectionOnDemand, 'D'),
                      letter(NetworkReachability::FlagsIsLocalAddress, 'l'),
                      letter(NetworkReachability::FlagsIsDirect, 'd'), "networkStatusForFlags"));
    if (!(flags & NetworkReachability::FlagsReachable))
        return DVNotReachable;
    if (flags & NetworkReachability::FlagsIsWWAN)
        return DVReachableViaWWAN;
    if (!(flags & NetworkReachability::FlagsConnectionRequired))
        return DVReachableViaWiFi;
    if ((flags &
         (NetworkReachability::FlagsConnectionOnDemand | NetworkReachability::FlagsConnectionOnTraffic)) &&
        !(flags & NetworkReachability::FlagsInterventionRequired))
        return DVReachableViaWiFi;
    return DVNotReachable;
}

bool DVReachability::connectionRequired() const
{
    if (!m_reachabilityRef)
        Foundation::Exception::raise(Foundation::InternalInconsistencyException,
                                     "connectionRequired called with NULL reachabilityRef");
    NetworkReachability::Flags flags = 0;
    if (!m_reachabilityRef->getFlags(flags))
        return false;
    return flags & NetworkReachability::FlagsConnectionRequired;
}
