#include "sdk/zorvelads/plugins/detail/PluginClasses.h"

#include "platform/runtime/Class.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkIAdPlugin.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkPexoraPlugin.h"

#include <mutex>

namespace ZorvelPlugins {

void registerPluginClasses()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        Runtime::registerClass<ZorvelAdNetworkBasePlugin>();
        Runtime::registerClass<ZorvelAdNetworkIAdPlugin>(
            {.factory = Runtime::factoryOf<ZorvelAdNetworkIAdPlugin>()});
        Runtime::registerClass<ZorvelAdNetworkPexoraPlugin>(
            {.factory = Runtime::factoryOf<ZorvelAdNetworkPexoraPlugin>()});
        ZorvelAdNetworkPexoraPlugin::registerMessages();
    });
}

} // namespace ZorvelPlugins
