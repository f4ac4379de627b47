#include "sdk/hvx/HVXHosts.h"

#include "platform/foundation/NoDestructor.h"

#include <mutex>

namespace {

struct HostsSetting {
    std::mutex lock;
    HVXHosts hosts;
};

HostsSetting& setting()
{
    static Foundation::NoDestructor<HostsSetting> s_setting;
    return *s_setting;
}

} // namespace

HVXHosts HVXHosts::allAt(const std::string& origin, const std::string& clickDomains)
{
    HVXHosts hosts;
    hosts.scriptOrigin = origin;
    hosts.mediaOrigin = origin;
    hosts.mediationReportingOrigin = origin;
    hosts.reportOrigin = origin;
    hosts.adExchangeOrigin = origin;
    hosts.clickDomains = clickDomains;
    return hosts;
}

HVXHosts HVXHosts::current()
{
    std::lock_guard guard(setting().lock);
    return setting().hosts;
}

void HVXHosts::set(HVXHosts hosts)
{
    std::lock_guard guard(setting().lock);
    setting().hosts = std::move(hosts);
}

void HVXHosts::reset()
{
    set(HVXHosts());
}
