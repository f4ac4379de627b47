// The agent's wrapper around the platform's network reachability for a host name or an IPv4
// address: a three-way status (0 not reachable, 1 over Wi-Fi, 2 over the cellular network)
// and, once its notifier is started on a run loop, "ZorvelReachabilityChangedNotification"
// posted there with the wrapper as sender whenever the flags change. A wrapper is known by its
// key: the host name, the dotted address, "InternetConnection" or "LocalWiFiConnection".
#pragma once

#include "platform/foundation/Object.h"
#include "platform/network/NetworkReachability.h"

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

inline constexpr const char* ZorvelReachabilityChangedNotification = "ZorvelReachabilityChangedNotification";

class ZorvelReachability : public Foundation::Named<ZorvelReachability, "ZorvelReachability"> {
public:
    using Flags = SystemConfiguration::NetworkReachability::Flags;
    enum Status : int { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };
    static constexpr const char* InternetConnectionKey = "InternetConnection";
    static constexpr const char* LocalWiFiConnectionKey = "LocalWiFiConnection";

    // Nothing when the platform refuses the name.
    static std::shared_ptr<ZorvelReachability> zorvelReachabilityWithHostName(const std::string& hostName);
    static std::shared_ptr<ZorvelReachability> zorvelReachabilityWithAddress(const sockaddr_in& address);
    // "%d.%d.%d.%d" of the four bytes in network order.
    static std::string zorvelMakeAddressKey(in_addr_t address);
    static std::shared_ptr<ZorvelReachability> zorvelReachabilityForInternetConnection();
    static std::shared_ptr<ZorvelReachability> zorvelReachabilityForLocalWiFi();

    ZorvelReachability(std::shared_ptr<SystemConfiguration::NetworkReachability> reachability,
                       std::string key);
    ~ZorvelReachability() override;

    std::string key() const;
    void setKey(std::string key);

    // Registers the change callback and schedules it in the current run loop's default mode.
    bool zorvelStartNotifier();
    void zorvelStopNotifier();

    Status zorvelNetworkStatusForFlags(Flags flags) const;
    Status zorvelCurrentReachabilityStatus() const;
    Flags zorvelReachabilityFlags() const;
    bool isZorvelReachable() const;
    bool isZorvelReachableViaWiFi() const;
    bool isZorvelReachableViaWWAN() const;
    bool isZorvelConnectionRequired() const;
    bool isZorvelConnectionOnDemand() const;
    bool isZorvelUserInterventionRequired() const;
    bool isZorvelReachabilityEqual(const ZorvelReachability& other) const;

private:
    std::shared_ptr<SystemConfiguration::NetworkReachability> m_reachability;
    mutable std::mutex m_mutex;
    std::string m_key;
    std::weak_ptr<Foundation::RunLoop> m_scheduledLoop;
};
