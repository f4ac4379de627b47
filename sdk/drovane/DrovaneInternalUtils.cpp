#include "sdk/drovane/DrovaneInternalUtils.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"
#include "platform/services/TelephonyNetworkInfo.h"
#include "platform/system/ProcessUsage.h"
#include "platform/system/Sysctl.h"
#include "platform/uikit/Device.h"
#include "sdk/drovane/DVDomainUDID.h"
#include "sdk/drovane/DVLogger.h"
#include "sdk/drovane/DVReachability.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

// The marker the agent carries, as build tools print it.
constexpr const char* AgentVersionMarker = "@(#)PROGRAM:DrovaneAgent  PROJECT:DrovaneAgent-1.376\n";

struct UtilsSettings {
    std::mutex mutex;
    std::string carrierCheckHost = DrovaneInternalUtils::DefaultCarrierCheckHost;
    std::string identifierKey = DrovaneInternalUtils::DefaultIdentifierKey;
    // The last reachability status of the carrier host: every measured request asks, and a
    // host that needs a name lookup would cost one lookup per request. Kept for a second of
    // the clock, and only while the host and the platform's reachability override are the same.
    struct {
        std::string host;
        std::optional<uint32_t> override;
        double checkedAt = 0;
        bool valid = false;
        DVNetworkStatus status = DVNotReachable;
    } carrierStatus;
};

UtilsSettings& utilsSettings()
{
    static Foundation::NoDestructor<UtilsSettings> s_settings;
    return *s_settings;
}

constexpr double CarrierStatusLifetime = 1.0;

DVNetworkStatus carrierHostStatus()
{
    std::string host = DrovaneInternalUtils::carrierCheckHost();
    auto override = SystemConfiguration::NetworkReachability::currentOverride();
    double now = Foundation::Clock::monotonic();
    {
        std::lock_guard lock(utilsSettings().mutex);
        auto& cached = utilsSettings().carrierStatus;
        if (cached.valid && cached.host == host && cached.override == override && now >= cached.checkedAt &&
            now - cached.checkedAt < CarrierStatusLifetime)
            return cached.status;
    }
    DVNetworkStatus status = DVReachability::statusOf(DVReachability::reachabilityWithHostName(host));
    std::lock_guard lock(utilsSettings().mutex);
    utilsSettings().carrierStatus = {host, override, now, true, status};
    return status;
}

} // namespace

std::string DrovaneInternalUtils::versionFromMarker(std::string_view marker)
{
    if (!marker.empty() && marker.back() == '\n')
        marker.remove_suffix(1);
    size_t dash = marker.rfind('-');
    std::string_view last = dash == std::string_view::npos ? marker : marker.substr(dash + 1);
    return last.empty() ? "0" : std::string(last);
}

std::string DrovaneInternalUtils::agentVersion()
{
    // Never destroyed: the harvest thread may still read it while the process exits.
    static const Foundation::NoDestructor<std::string> s_version(versionFromMarker(AgentVersionMarker));
    return *s_version;
}

std::string DrovaneInternalUtils::deviceId()
{
    // Never destroyed: the harvest thread may still read it while the process exits.
    static const Foundation::NoDestructor<std::string> s_identifier([] {
        Foundation::Value name =
            Foundation::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleDisplayName");
        std::string domain = Foundation::format("com.drovane.app.%@", name);
        return DVDomainUDID::UDIDForDomain(domain, identifierKey());
    }());
    return *s_identifier;
}

std::string DrovaneInternalUtils::carrierName()
{
    if (carrierHostStatus() != DVReachableViaWWAN)
        return "wifi";
    auto carrier = CoreTelephony::TelephonyNetworkInfo::create()->subscriberCellularProvider();
    std::optional<std::string> name = carrier ? carrier->carrierName() : std::nullopt;
    DVLog(8, "+[DrovaneInternalUtils carrierName]",
          Foundation::format("Carrier Name: %@", name ? Foundation::Value(*name) : Foundation::Value()));
    if (!name || name->empty() || Foundation::equalIgnoringCase(*name, "carrier"))
        return "Other";
    return *name;
}

std::string DrovaneInternalUtils::deviceModel()
{
    if (auto machine = System::sysctlString("hw.machine"))
        return *machine;
    return UIKit::Device::currentDevice()->model();
}

std::optional<std::string> DrovaneInternalUtils::normalizedStringFromURL(const Foundation::URL* url)
{
    if (!url)
        return std::nullopt;
    return normalizedStringFromString(url->absoluteString());
}

std::optional<std::string>
DrovaneInternalUtils::normalizedStringFromString(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    // A request-monitoring agent keeps no credentials: the user part of the address
    // ("user:password@") is left out before anything is cut, as it may itself hold ";".
    std::string result = Foundation::URL::stringWithoutUserInfo(*text);
    result.resize(std::min(result.size(), result.find_first_of(";?")));
    if (result.find("://") == std::string::npos)
        for (size_t at = result.find(":/"); at != std::string::npos; at = result.find(":/", at + 3))
            result.replace(at, 2, "://");
    return result;
}

int32_t DrovaneInternalUtils::cpuTime(DVCpuTime* cpuTime)
{
    auto times = System::processCpuTimes();
    if (!times || !cpuTime)
        return -1;
    cpuTime->utime = times->user;
    cpuTime->stime = times->system;
    return 0;
}

double DrovaneInternalUtils::memoryUseInMegabytes()
{
    auto resident = System::residentSizeBytes();
    if (!resident) {
        DVLog(1, "+[DrovaneInternalUtils memoryUseInMegabytes]",
              Foundation::format("Error with task_info(): %s", std::strerror(errno ? errno : EIO)));
        return 0;
    }
    return double(float(*resident)) * (1.0 / 1048576.0);
}

void DrovaneInternalUtils::setCarrierCheckHost(std::string host)
{
    std::lock_guard lock(utilsSettings().mutex);
    utilsSettings().carrierCheckHost = std::move(host);
}

std::string DrovaneInternalUtils::carrierCheckHost()
{
    std::lock_guard lock(utilsSettings().mutex);
    return utilsSettings().carrierCheckHost;
}

void DrovaneInternalUtils::setIdentifierKey(std::string key)
{
    std::lock_guard lock(utilsSettings().mutex);
    utilsSettings().identifierKey = std::move(key);
}

std::string DrovaneInternalUtils::identifierKey()
{
    std::lock_guard lock(utilsSettings().mutex);
    return utilsSettings().identifierKey;
}
