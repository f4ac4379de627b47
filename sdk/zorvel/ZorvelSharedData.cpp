#include "sdk/zorvel/ZorvelSharedData.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/UserDefaults.h"

std::shared_ptr<ZorvelSharedData> ZorvelSharedData::instance()
{
    // Made once under the static's guard, and kept for the process, as the facade is.
    static Foundation::NoDestructor<std::shared_ptr<ZorvelSharedData>> s_instance(
        std::make_shared<ZorvelSharedData>());
    return *s_instance;
}

void ZorvelSharedData::storeHollinUserID(const std::optional<std::string>& userID)
{
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    if (userID && !userID->empty())
        defaults->setObject(Foundation::Value(*userID), HollinUserKey);
    else
        defaults->removeObjectForKey(HollinUserKey);
}

Foundation::Value ZorvelSharedData::storedHollinUserID() const
{
    return Foundation::UserDefaults::standardUserDefaults()->objectForKey(HollinUserKey);
}
