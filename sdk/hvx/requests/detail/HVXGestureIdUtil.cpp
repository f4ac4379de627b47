#include "sdk/hvx/requests/detail/HVXGestureIdUtil.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/IdentifierManager.h"
#include "sdk/hvx/support/HVXDevice.h"

std::shared_ptr<HVXGestureIdUtil> HVXGestureIdUtil::sharedInstance()
{
    static Foundation::NoDestructor<std::shared_ptr<HVXGestureIdUtil>> s_util(
        std::make_shared<HVXGestureIdUtil>());
    return *s_util;
}

void HVXGestureIdUtil::getOSMajor(int32_t* major, int32_t* minor, int32_t* bugFix)
{
    HVXDevice::getOSMajor(major, minor, bugFix);
}

bool HVXGestureIdUtil::isOSAtLeastMajor(int32_t major, int32_t minor, int32_t bug)
{
    return HVXDevice::isOSAtLeastMajor(major, minor, bug);
}

std::string HVXGestureIdUtil::osVersion() const
{
    return HVXDevice::sharedInstance()->osVersion();
}

std::string HVXGestureIdUtil::deviceIdentifier() const
{
    if (isOSAtLeastMajor(6, 0, 0)) {
        auto manager = AdSupport::IdentifierManager::sharedManager();
        return manager ? manager->advertisingIdentifier() : "";
    }
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    if (auto stored = defaults->stringForKey("madAppId"))
        return *stored;
    std::string made = Foundation::UUID::create().UUIDString();
    defaults->setObject(made, "madAppId");
    return made;
}

int64_t HVXGestureIdUtil::deviceIdentifierType() const
{
    return isOSAtLeastMajor(6, 0, 0) ? 4 : 1;
}

bool HVXGestureIdUtil::deviceOptedOut() const
{
    return HVXDevice::sharedInstance()->deviceOptedOut();
}
