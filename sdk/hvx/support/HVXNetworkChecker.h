// The ad SDK's one network monitor: the current network type (0 unknown, 1 not reachable,
// 2 Wi-Fi or another link, 3 cellular) as reachability reports it, and its request text
// ("wi", "ed", or nothing). It watches the IPv4 zero address (the default route), which needs
// no name lookup, from the main run loop; the type stays 0 until the first report.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/network/NetworkReachability.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class HVXNetworkChecker : public Foundation::Named<HVXNetworkChecker, "HVXNetworkChecker"> {
public:
    ~HVXNetworkChecker() override;
    // Made and enabled on first use.
    static std::shared_ptr<HVXNetworkChecker> sharedChecker();

    std::optional<std::string> networkTypeString() const;
    uint32_t networkType() const;
    void setNetworkType(uint32_t type);
    void setNetworkTypeFromFlags(uint32_t flags);
    bool isEnabled() const;
    void setEnabled(bool enabled);

private:
    void startNetworkChecking();
    void stopNetworkChecking();

    mutable std::recursive_mutex m_lock;
    uint32_t m_networkType = 0;
    std::shared_ptr<SystemConfiguration::NetworkReachability> m_reachability;
};
