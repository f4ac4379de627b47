#include "sdk/zorvelads/plugins/detail/PluginClasses.h"

#include "platform/runtime/Class.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkGreystripePlugin.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkIAdPlugin.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkInMobiPlugin.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkJumptapPlugin.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkMillennialPlugin.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkMobclixPlugin.h"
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
        Runtime::registerClass<ZorvelAdNetworkInMobiPlugin>(
            {.factory = Runtime::factoryOf<ZorvelAdNetworkInMobiPlugin>()});
        ZorvelAdNetworkInMobiPlugin::registerMessages();
        Runtime::registerClass<ZorvelAdNetworkMillennialPlugin>(
            {.factory = Runtime::factoryOf<ZorvelAdNetworkMillennialPlugin>()});
        ZorvelAdNetworkMillennialPlugin::registerMessages();
        Runtime::registerClass<ZorvelAdNetworkMobclixPlugin>(
            {.factory = Runtime::factoryOf<ZorvelAdNetworkMobclixPlugin>()});
        ZorvelAdNetworkMobclixPlugin::registerMessages();
        Runtime::registerClass<ZorvelAdNetworkJumptapPlugin>(
            {.factory = Runtime::factoryOf<ZorvelAdNetworkJumptapPlugin>()});
        ZorvelAdNetworkJumptapPlugin::registerMessages();
        Runtime::registerClass<ZorvelAdNetworkGreystripePlugin>(
            {.factory = Runtime::factoryOf<ZorvelAdNetworkGreystripePlugin>()});
        ZorvelAdNetworkGreystripePlugin::registerMessages();
    });
}

} // namespace ZorvelPlugins
