#include "sdk/cadrelle/CdHosts.h"

#include <mutex>

namespace {

std::mutex& hostsMutex()
{
    static std::mutex mutex;
    return mutex;
}

CdHosts& stored()
{
    static CdHosts hosts;
    return hosts;
}

} // namespace

CdHosts CdHosts::allAt(const std::string& origin)
{
    CdHosts hosts;
    const std::string base = origin + "/simpleM2M/";
    hosts.adBase = hosts.registrationBase = hosts.eventBase = base;
    hosts.testBases.fill(base);
    return hosts;
}

CdHosts CdHosts::current()
{
    std::lock_guard lock(hostsMutex());
    return stored();
}

void CdHosts::set(CdHosts hosts)
{
    std::lock_guard lock(hostsMutex());
    stored() = std::move(hosts);
}

void CdHosts::reset()
{
    set(CdHosts{});
}
