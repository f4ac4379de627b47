#include "platform/services/IdentifierManager.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/runtime/Class.h"
#include "platform/system/DeviceProfile.h"

#include <mutex>

namespace AdSupport {

namespace {

struct State {
    std::mutex mutex;
    std::shared_ptr<IdentifierManager> manager;
};

State& state()
{
    static Foundation::NoDestructor<State> s_state;
    return *s_state;
}

} // namespace

std::shared_ptr<IdentifierManager> IdentifierManager::sharedManager()
{
    std::lock_guard lock(state().mutex);
    return state().manager;
}

void IdentifierManager::install(std::string advertisingIdentifier, bool trackingEnabled)
{
    auto manager = std::make_shared<IdentifierManager>();
    manager->m_identifier = std::move(advertisingIdentifier);
    manager->m_trackingEnabled = trackingEnabled;
    {
        std::lock_guard lock(state().mutex);
        state().manager = manager;
    }
    // Found by name from now on; the class method's shared manager is what the factory gives.
    Runtime::registerClass<IdentifierManager>({.factory = [] {
        return std::static_pointer_cast<Foundation::Object>(IdentifierManager::sharedManager());
    }});
}

void IdentifierManager::registerClasses()
{
    if (auto identifier = System::DeviceProfile::current().advertisingIdentifier)
        install(*identifier);
}

bool IdentifierManager::isPresent()
{
    return sharedManager() != nullptr;
}

std::string IdentifierManager::advertisingIdentifier() const
{
    return m_identifier;
}

bool IdentifierManager::isAdvertisingTrackingEnabled() const
{
    return m_trackingEnabled;
}

} // namespace AdSupport
