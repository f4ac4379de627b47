// Whether the network can be reached, and how, for the device document's "connection_speed": a
// wrapper around the platform's reachability for a host name, an address, the general internet
// route (0.0.0.0) or the link-local network (169.254.0.0). The status is read on demand (0 not
// reachable, 1 over Wi-Fi, 2 over the cellular network); once its notifier is started on a run
// loop, "kNetworkReachabilityChangedNotification" is posted there with the object whenever the
// flags change. An object is only made when the platform gives a handle.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/NetworkReachability.h"

#include <netinet/in.h>

#include <memory>
#include <string>

inline constexpr const char* kNetworkReachabilityChangedNotification =
    "kNetworkReachabilityChangedNotification";

class ZQBAdsReachability : public Foundation::Named<ZQBAdsReachability, "ZQBAdsReachability"> {
public:
    using Flags = SystemConfiguration::NetworkReachability::Flags;
    enum NetworkStatus : int { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

    static std::shared_ptr<ZQBAdsReachability> reachabilityWithHostName(const std::string& hostName);
    static std::shared_ptr<ZQBAdsReachability> reachabilityWithAddress(const sockaddr_in& address);
    static std::shared_ptr<ZQBAdsReachability> reachabilityForInternetConnection();
    static std::shared_ptr<ZQBAdsReachability> reachabilityForLocalWiFi();

    ZQBAdsReachability(std::shared_ptr<SystemConfiguration::NetworkReachability> reachabilityRef,
                       bool localWiFiRef);
    ~ZQBAdsReachability() override;

    // Registers the change callback and schedules the handle on the current run loop's default
    // mode; false when either step fails.
    bool startNotifier();
    void stopNotifier();

    NetworkStatus currentReachabilityStatus() const;
    bool connectionRequired() const;
    NetworkStatus networkStatusForFlags(Flags flags) const;
    NetworkStatus localWiFiStatusForFlags(Flags flags) const;
    bool localWiFiRef() const { return m_localWiFiRef; }

private:
    std::shared_ptr<SystemConfiguration::NetworkReachability> m_reachabilityRef;
    const bool m_localWiFiRef;
    std::weak_ptr<Foundation::RunLoop> m_scheduledLoop;
};
