#include "sdk/zorvelads/plugins/ZorvelAdNetworkPluginManager.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Class.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkBasePlugin.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkCustomBasePlugin.h"
#include "sdk/zorvelads/plugins/detail/PluginClasses.h"
#include "sdk/zorvelads/plugins/detail/PluginLog.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace {

struct CustomNetwork {
    std::shared_ptr<const Runtime::Class> networkClass;
    std::shared_ptr<ZorvelCustomAdNetworkProperties> properties;
};

struct Tables {
    std::mutex lock;
    bool built = false;
    std::vector<std::string> networkNames;
    std::vector<std::string> classNames;
    std::map<std::string, double> lastRequestTimes;
    std::map<std::string, CustomNetwork> customNetworks;
};

Tables& tables()
{
    static Foundation::NoDestructor<Tables> s_tables;
    return *s_tables;
}

std::optional<size_t> indexOfNetwork(const std::string& name)
{
    const auto& names = tables().networkNames;
    auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        return std::nullopt;
    return static_cast<size_t>(found - names.begin());
}

} // namespace

void ZorvelAdNetworkPluginManager::initNetworks()
{
    Tables& state = tables();
    std::lock_guard guard(state.lock);
    if (state.built)
        return;
    ZorvelPlugins::registerPluginClasses();
    state.networkNames = {"brennix", "iad",     "millennial media", "inmobi",
                          "pexora",  "mobclix", "jumptap",          "greystripe"};
    state.classNames = {"ZorvelAdNetworkBrennixPlugin",    "ZorvelAdNetworkIAdPlugin",
                        "ZorvelAdNetworkMillennialPlugin", "ZorvelAdNetworkInMobiPlugin",
                        "ZorvelAdNetworkPexoraPlugin",     "ZorvelAdNetworkMobclixPlugin",
                        "ZorvelAdNetworkJumptapPlugin",    "ZorvelAdNetworkGreystripePlugin"};
    state.built = true;
}

std::shared_ptr<ZorvelAdNetworkBasePlugin> ZorvelAdNetworkPluginManager::getPlugin(const std::string& network,
                                                                                   const std::string& space)
{
    Foundation::checkMainThread();
    const std::string name = Foundation::lowercase(network);
    ZorvelPlugins::diagnostic("ZorvelTavrin: getPlugin: %@", name);
    initNetworks();
    Tables& state = tables();

    const std::string key = Foundation::format("%@_%@", name, space);
    const double now = Foundation::Clock::now();
    if (auto last = state.lastRequestTimes.find(key);
        last != state.lastRequestTimes.end() && now - last->second < ThrottleSeconds) {
        ZorvelPlugins::diagnostic("Ad from %@ not available", name);
        return nullptr;
    }
    // Stored before the name is looked up: a lookup that fails further on also waits its turn.
    state.lastRequestTimes[key] = now;

    std::optional<size_t> index = indexOfNetwork(name);
    if (!index) {
        ZorvelPlugins::diagnostic("ZorvelTavrin getPlugin not found: %@", name);
        return nullptr;
    }
    if (auto custom = state.customNetworks.find(name); custom != state.customNetworks.end()) {
        auto adapter = ZorvelAdNetworkCustomBasePlugin::initAdNetwork(custom->second.networkClass,
                                                                      custom->second.properties);
        if (!adapter)
            ZorvelPlugins::always("ZorvelAds: Could not instantiate custom plugin.");
        return adapter;
    }
    const std::string& className = state.classNames[*index];
    ZorvelPlugins::diagnostic("looking for classname %@", className);
    auto plugin = std::dynamic_pointer_cast<ZorvelAdNetworkBasePlugin>(Runtime::instantiate(className));
    if (!plugin) {
        ZorvelPlugins::diagnostic("AdNetwork error: Include %@ SDK in your project to use the ad network",
                                  name);
        return nullptr;
    }
    ZorvelPlugins::diagnostic("instance %@", plugin->className());
    return plugin;
}

void ZorvelAdNetworkPluginManager::addCustomPlugin(
    const std::shared_ptr<const Runtime::Class>& networkClass,
    const std::shared_ptr<ZorvelCustomAdNetworkProperties>& properties)
{
    if (!networkClass || !properties) {
        ZorvelPlugins::diagnostic("Custom Ad Network and Ad Network properties must be supplied.");
        return;
    }
    initNetworks();
    auto trial = ZorvelAdNetworkCustomBasePlugin::initAdNetwork(networkClass, properties);
    if (!trial) {
        ZorvelPlugins::always("ZorvelAds: Could not add custom plugin.");
        return;
    }
    std::optional<std::string> networkName = trial->adNetwork()->adNetworkName();
    if (!networkName) {
        ZorvelPlugins::always(
            "ZorvelAds: Ad Network name must be specified to add a custom ad network. Can not "
            "add custom plugin.");
        return;
    }
    ZorvelPlugins::diagnostic("ZorvelTavrin: addCustomPlugin: %@", *networkName);
    const std::string name = Foundation::lowercase(*networkName);
    Tables& state = tables();
    std::lock_guard guard(state.lock);
    if (!indexOfNetwork(name)) {
        state.networkNames.push_back(name);
        state.classNames.push_back(name);
    } else {
        ZorvelPlugins::diagnostic(
            "An Ad Network with this name[%@] has already been added and will be replaced by this custom "
            "implementation. Please verify integration to ensure you intend to override implementation of "
            "this "
            "network.",
            name);
    }
    state.customNetworks[name] = CustomNetwork{networkClass, properties};
}
