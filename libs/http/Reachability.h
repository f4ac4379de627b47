// Whether a host or an address can be reached, and how (Wi-Fi or cellular), for the HTTP
// request library's WWAN throttling. One object wraps one platform reachability reference;
// the status queries read its flags on demand. Once startNotifier has run, every change the
// platform reports on that thread's run loop posts "NetworkReachabilityChangedNotification"
// with this object as the notification's object; observers ask the object for the new
// state. The owner keeps the object alive for as long as it wants notifications.
//
//     auto internet = Reachability::reachabilityForInternetConnection();
//     internet->startNotifier();
//     if (internet->currentReachabilityStatus() == ReachabilityStatusWWAN) ...
#pragma once

#include "platform/foundation/Object.h"
#include "platform/network/NetworkReachability.h"

#include <netinet/in.h>

#include <memory>
#include <mutex>
#include <string>

inline constexpr const char* NetworkReachabilityChangedNotification =
    "NetworkReachabilityChangedNotification";

enum NetworkStatus : int {
    ReachabilityStatusNone = 0,
    ReachabilityStatusWWAN = 1,
    ReachabilityStatusWiFi = 2,
};

class Reachability : public Foundation::Named<Reachability, "Reachability"> {
public:
    using Flags = SystemConfiguration::NetworkReachability::Flags;

    // Nothing when the platform makes no reference.
    static std::shared_ptr<Reachability> reachabilityWithHostName(const std::string& hostName);
    // An IPv4 address; the key is its dotted form.
    static std::shared_ptr<Reachability> reachabilityWithAddress(const sockaddr_in& hostAddress);
    // 0.0.0.0, keyed "InternetConnection".
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();
    // The link-local network 169.254.0.0, keyed "LocalWiFiConnection".
    static std::shared_ptr<Reachability> reachabilityForLocalWiFi();

    // Takes ownership of the reference.
    explicit Reachability(std::shared_ptr<SystemConfiguration::NetworkReachability> reachabilityRef);
    ~Reachability() override;

    // Reports changes on the calling thread's run loop, default mode; whether both the
    // callback and the scheduling took.
    bool startNotifier();
    void stopNotifier();

    NetworkStatus currentReachabilityStatus() const;
    NetworkStatus networkStatusForFlags(Flags flags) const;
    bool isReachable() const;
    bool isReachableViaWWAN() const;
    bool isReachableViaWiFi() const;
    bool isConnectionRequired() const;
    bool connectionRequired() const { return isConnectionRequired(); }
    bool isConnectionOnDemand() const;
    bool isInterventionRequired() const;
    // 0 when the flags cannot be read.
    Flags reachabilityFlags() const;

    std::string key() const;
    void setKey(std::string key);

    // Same target: equal keys.
    bool isEqual(const Foundation::Object& other) const override;
    // Key-value access goes through the accessors only.
    static constexpr bool accessInstanceVariablesDirectly() { return false; }

private:
    // Raises the platform's assertion when the object holds no reference.
    void requireReference(const char* message) const;
    bool readFlags(Flags& flags) const;

    std::shared_ptr<SystemConfiguration::NetworkReachability> m_reachabilityRef;
    mutable std::mutex m_keyMutex;
    std::string m_key;
};

// The callback the platform reference calls: `info` is the Reachability that started its
// notifier; posts the change notification with it as the object.
void ReachabilityCallback(SystemConfiguration::NetworkReachability& target, Reachability::Flags flags,
                          void* info);
