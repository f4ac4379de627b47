#include "sdk/hvx/support/HVXNetworkChecker.h"

#include "platform/foundation/NoDestructor.h"

#include <arpa/inet.h>

using SystemConfiguration::NetworkReachability;

HVXNetworkChecker::~HVXNetworkChecker()
{
    stopNetworkChecking();
}

std::shared_ptr<HVXNetworkChecker> HVXNetworkChecker::sharedChecker()
{
    static Foundation::NoDestructor<std::shared_ptr<HVXNetworkChecker>> s_checker([] {
        auto checker = std::make_shared<HVXNetworkChecker>();
        checker->setEnabled(true);
        return checker;
    }());
    return *s_checker;
}

std::optional<std::string> HVXNetworkChecker::networkTypeString() const
{
    switch (networkType()) {
    case 2:
        return "wi";
    case 3:
        return "ed";
    default:
        return std::nullopt;
    }
}

uint32_t HVXNetworkChecker::networkType() const
{
    std::lock_guard guard(m_lock);
    return m_networkType;
}

void HVXNetworkChecker::setNetworkType(uint32_t type)
{
    std::lock_guard guard(m_lock);
    if (m_networkType != type)
        m_networkType = type;
}

void HVXNetworkChecker::setNetworkTypeFromFlags(uint32_t flags)
{
    if (!(flags & NetworkReachability::FlagsReachable))
        setNetworkType(1);
    else if (flags & NetworkReachability::FlagsIsWWAN)
        setNetworkType(3);
    else
        setNetworkType(2);
}

bool HVXNetworkChecker::isEnabled() const
{
    std::lock_guard guard(m_lock);
    return m_reachability != nullptr;
}

void HVXNetworkChecker::setEnabled(bool enabled)
{
    std::lock_guard guard(m_lock);
    if (enabled == isEnabled())
        return;
    if (enabled)
        startNetworkChecking();
    else
        stopNetworkChecking();
}

void HVXNetworkChecker::startNetworkChecking()
{
    std::lock_guard guard(m_lock);
    if (m_reachability)
        return;
    m_networkType = 0;
    sockaddr_in zero{};
    zero.sin_family = AF_INET;
    auto reachability = NetworkReachability::createWithAddress(zero);
    if (!reachability)
        return;
    // The checker outlives its reachability object (it stops it before it goes).
    if (!reachability->scheduleWithRunLoop(Foundation::RunLoop::main(), Foundation::RunLoopCommonModes) ||
        !reachability->setCallback(
            [](NetworkReachability&, NetworkReachability::Flags flags, void* info) {
                static_cast<HVXNetworkChecker*>(info)->setNetworkTypeFromFlags(flags);
            },
            this)) {
        reachability->unscheduleFromRunLoop(Foundation::RunLoop::main(), Foundation::RunLoopCommonModes);
        return;
    }
    m_reachability = std::move(reachability);
}

void HVXNetworkChecker::stopNetworkChecking()
{
    std::lock_guard guard(m_lock);
    if (!m_reachability)
        return;
    m_reachability->setCallback(nullptr);
    m_reachability->unscheduleFromRunLoop(Foundation::RunLoop::main(), Foundation::RunLoopCommonModes);
    m_reachability.reset();
    m_networkType = 0;
}
