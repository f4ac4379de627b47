// Finds the plug-in for an ad network frame: the network's name (any case) picks a plug-in
// class from the built-in table ("brennix", "iad", "millennial media", "inmobi", "pexora",
// "mobclix", "jumptap", "greystripe") or an application's custom network registered under that
// name, which wins over a built-in one. Each lookup makes a new plug-in, looked up by class
// name in the runtime registry (a class that is not there answers nothing). A network is asked
// at most once per space every 2 seconds: a lookup within that window answers nothing and does
// not push the window on.
//
//     auto plugin = ZorvelAdNetworkPluginManager::getPlugin("Pexora", "Banner");
//
// Lookups run on the main thread; building the tables and registering take one lock.
#pragma once

#include <memory>
#include <string>

class ZorvelAdNetworkBasePlugin;
class ZorvelCustomAdNetworkProperties;
namespace Runtime {
class Class;
}

class ZorvelAdNetworkPluginManager {
public:
    ZorvelAdNetworkPluginManager() = delete;

    static constexpr double ThrottleSeconds = 2.0;

    // Builds the tables once (and registers the built-in plug-in classes).
    static void initNetworks();
    static std::shared_ptr<ZorvelAdNetworkBasePlugin> getPlugin(const std::string& network,
                                                                const std::string& space);
    // Registers the application's network class (adopting ZorvelCustomAdNetwork, creatable by
    // name) with its properties under the name a trial instance gives; nothing is registered
    // when either is missing, the class cannot be made or it gives no name.
    static void addCustomPlugin(const std::shared_ptr<const Runtime::Class>& networkClass,
                                const std::shared_ptr<ZorvelCustomAdNetworkProperties>& properties);
};
