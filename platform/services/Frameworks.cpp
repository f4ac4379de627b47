#include "platform/services/Frameworks.h"

#include "platform/foundation/Bundle.h"
#include "platform/runtime/Class.h"
#include "platform/services/IdentifierManager.h"
#include "platform/services/TelephonyNetworkInfo.h"

namespace Services {

void registerFrameworks()
{
    Foundation::Bundle::registerFramework(CoreTelephonyFrameworkPath, [] {
        Runtime::registerClass<CoreTelephony::Carrier>();
        Runtime::registerClass<CoreTelephony::TelephonyNetworkInfo>({.factory = [] {
            return std::static_pointer_cast<Foundation::Object>(
                CoreTelephony::TelephonyNetworkInfo::create());
        }});
        return true;
    });
    // The manager's class is known by name exactly while the identifier is installed.
    Foundation::Bundle::registerFramework(AdSupportFrameworkPath,
                                          [] { return AdSupport::IdentifierManager::isPresent(); });
}

} // namespace Services
