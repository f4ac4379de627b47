#include "platform/services/TelephonyNetworkInfo.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/system/DeviceProfile.h"

#include <atomic>
#include <mutex>

namespace CoreTelephony {

namespace {

struct TelephonyState {
    std::mutex mutex;
    std::optional<std::optional<std::string>> nameOverride;
    std::atomic<size_t> created{0};
};

TelephonyState& telephonyState()
{
    static Foundation::NoDestructor<TelephonyState> s_state;
    return *s_state;
}

} // namespace

std::shared_ptr<TelephonyNetworkInfo> TelephonyNetworkInfo::create()
{
    ++telephonyState().created;
    return std::make_shared<TelephonyNetworkInfo>();
}

std::shared_ptr<Carrier> TelephonyNetworkInfo::subscriberCellularProvider() const
{
    {
        std::lock_guard lock(telephonyState().mutex);
        if (telephonyState().nameOverride)
            return std::make_shared<Carrier>(*telephonyState().nameOverride);
    }
    auto name = System::DeviceProfile::current().carrierName;
    if (!name)
        return nullptr;
    return std::make_shared<Carrier>(name);
}

void TelephonyNetworkInfo::setCarrierNameOverride(std::optional<std::optional<std::string>> name)
{
    std::lock_guard lock(telephonyState().mutex);
    telephonyState().nameOverride = std::move(name);
}

size_t TelephonyNetworkInfo::createdCount()
{
    return telephonyState().created;
}

} // namespace CoreTelephony
