// Whether the agent can reach a host, and how: not at all (0), over Wi-Fi or a local network
// (1) or over the cellular network (2). The agent asks before it talks to its collector and,
// for every measured request, to tell the carrier (DrovaneInternalUtils::carrierName).
#pragma once

#include "platform/foundation/Object.h"
#include "platform/network/NetworkReachability.h"

#include <cstdint>
#include <memory>
#include <string>

using DVNetworkStatus = int32_t;
inline constexpr DVNetworkStatus DVNotReachable = 0;
inline constexpr DVNetworkStatus DVReachableViaWiFi = 1;
inline constexpr DVNetworkStatus DVReachableViaWWAN = 2;

class DVReachability : public Foundation::Named<DVReachability, "DVReachability"> {
public:
    // Nothing when the platform cannot make a reference for the name.
    static std::shared_ptr<DVReachability> reachabilityWithHostName(const std::string& hostName);
    // A missing object reads as not reachable.
    static DVNetworkStatus statusOf(const std::shared_ptr<DVReachability>& reachability);

    DVNetworkStatus currentReachabilityStatus() const;
    DVNetworkStatus networkStatusForFlags(uint32_t flags) const;
    bool connectionRequired() const;

    explicit DVReachability(std::shared_ptr<SystemConfiguration::NetworkReachability> reference)
        : m_reachabilityRef(std::move(reference))
    {
    }

private:
    std::shared_ptr<SystemConfiguration::NetworkReachability> m_reachabilityRef;
};
