// Whether the network can be reached, in three values: not at all, over Wi-Fi, or over the
// cellular network. A reachability object watches a host name, an IPv4 address, any address
// (0.0.0.0) or the link-local network (169.254.0.0); its status is read on demand, and while an
// update block is set, every change is reported to it on the SDK queue.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/network/NetworkReachability.h"

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

enum BKReachabilityStatus : int { BKNotReachable = 0, BKReachableViaWiFi = 1, BKReachableViaWWAN = 2 };

class BKReachability : public Foundation::Named<BKReachability, "BKReachability"> {
public:
    using StatusBlock = std::function<void(BKReachabilityStatus)>;

    static std::shared_ptr<BKReachability> reachabilityWithHostName(const std::string& hostName);
    static std::shared_ptr<BKReachability> reachabilityWithAddress(const sockaddr_in& address,
                                                                   bool localWifiRef);
    static std::shared_ptr<BKReachability> reachabilityForInternetConnection();
    static std::shared_ptr<BKReachability> reachabilityForLocalWiFi();
    // Nothing for a null reference.
    static std::shared_ptr<BKReachability>
    create(std::shared_ptr<SystemConfiguration::NetworkReachability> reference, bool localWifiRef);
    ~BKReachability() override;

    // BKNotReachable when the flags cannot be read.
    BKReachabilityStatus status() const;
    BKReachabilityStatus statusForFlags(uint32_t flags) const;

    StatusBlock reachabilityStatusUpdateBlock() const;
    // A block registers for changes (reported on the SDK queue); nothing unregisters.
    void setReachabilityStatusUpdateBlock(StatusBlock block);

    BKReachability(std::shared_ptr<SystemConfiguration::NetworkReachability> reference, bool localWifiRef);

private:
    std::shared_ptr<SystemConfiguration::NetworkReachability> m_reachabilityRef;
    bool m_localWifiRef;
    mutable std::mutex m_mutex;
    StatusBlock m_block;
};
