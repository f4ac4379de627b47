#include "sdk/bekloft/BKReachability.h"

#include "sdk/bekloft/BKSDK.h"

#include <arpa/inet.h>

using SystemConfiguration::NetworkReachability;

namespace {

constexpr uint32_t Reachable = 0x2;
constexpr uint32_t ConnectionRequired = 0x4;
constexpr uint32_t ConnectionOnTraffic = 0x8;
constexpr uint32_t InterventionRequired = 0x10;
constexpr uint32_t ConnectionOnDemand = 0x20;
constexpr uint32_t IsDirect = 0x20000;
constexpr uint32_t IsWWAN = 0x40000;

sockaddr_in ipv4(const char* text)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, text, &address.sin_addr);
    return address;
}

} // namespace

BKReachability::BKReachability(std::shared_ptr<NetworkReachability> reference, bool localWifiRef)
    : m_reachabilityRef(std::move(reference)), m_localWifiRef(localWifiRef)
{
}

std::shared_ptr<BKReachability> BKReachability::create(std::shared_ptr<NetworkReachability> reference,
                                                       bool localWifiRef)
{
    if (!reference)
        return nullptr;
    return std::make_shared<BKReachability>(std::move(reference), localWifiRef);
}

BKReachability::~BKReachability()
{
    if (m_reachabilityRef) {
        m_reachabilityRef->setDispatchQueue(nullptr);
        m_reachabilityRef->setCallback({});
    }
}

std::shared_ptr<BKReachability> BKReachability::reachabilityWithHostName(const std::string& hostName)
{
    return create(NetworkReachability::createWithName(hostName), false);
}

std::shared_ptr<BKReachability> BKReachability::reachabilityWithAddress(const sockaddr_in& address,
                                                                        bool localWifiRef)
{
    return create(NetworkReachability::createWithAddress(address), localWifiRef);
}

std::shared_ptr<BKReachability> BKReachability::reachabilityForInternetConnection()
{
    return reachabilityWithAddress(ipv4("0.0.0.0"), false);
}

std::shared_ptr<BKReachability> BKReachability::reachabilityForLocalWiFi()
{
    return reachabilityWithAddress(ipv4("169.254.0.0"), true);
}

BKReachabilityStatus BKReachability::status() const
{
    NetworkReachability::Flags flags = 0;
    if (!m_reachabilityRef->getFlags(flags))
        return BKNotReachable;
    return statusForFlags(flags);
}

BKReachabilityStatus BKReachability::statusForFlags(uint32_t flags) const
{
    if (m_localWifiRef)
        return (flags & Reachable) && (flags & IsDirect) ? BKReachableViaWiFi : BKNotReachable;
    if (!(flags & Reachable))
        return BKNotReachable;
    if (flags & IsWWAN)
        return BKReachableViaWWAN;
    if (!(flags & ConnectionRequired))
        return BKReachableViaWiFi;
    if ((flags & (ConnectionOnTraffic | ConnectionOnDemand)) && !(flags & InterventionRequired))
        return BKReachableViaWiFi;
    return BKNotReachable;
}

BKReachability::StatusBlock BKReachability::reachabilityStatusUpdateBlock() const
{
    std::lock_guard lock(m_mutex);
    return m_block;
}

void BKReachability::setReachabilityStatusUpdateBlock(StatusBlock block)
{
    bool registering = static_cast<bool>(block);
    {
        std::lock_guard lock(m_mutex);
        m_block = std::move(block);
    }
    if (!registering) {
        m_reachabilityRef->setDispatchQueue(nullptr);
        m_reachabilityRef->setCallback({});
        return;
    }
    // The callback holds the object without keeping it alive.
    std::weak_ptr<BKReachability> weak = self<BKReachability>();
    m_reachabilityRef->setCallback([weak](NetworkReachability&, NetworkReachability::Flags flags, void*) {
        auto strong = weak.lock();
        if (!strong)
            return;
        if (auto current = strong->reachabilityStatusUpdateBlock())
            current(strong->statusForFlags(flags));
    });
    m_reachabilityRef->setDispatchQueue(bk_sdk_queue().self<Dispatch::Queue>());
}
