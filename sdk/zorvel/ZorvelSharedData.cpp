#include "sdk/zorvel/ZorvelSharedData.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/UserDefaults.h"

#include <mutex>

namespace {

struct SharedDataHolder {
    std::mutex mutex;
    std::shared_ptr<ZorvelSharedData> instance;
};

SharedDataHolder& sharedDataHolder()
{
    static Foundation::NoDestructor<SharedDataHolder> s_holder;
    return *s_holder;
}

} // namespace

std::shared_ptr<ZorvelSharedData> ZorvelSharedData::instance()
{
    // Created once under a lock and kept for the process, as the facade is.
    std::lock_guard lock(sharedDataHolder().mutex);
    if (!sharedDataHolder().instance)
        sharedDataHolder().instance = std::make_shared<ZorvelSharedData>();
    return sharedDataHolder().instance;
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
