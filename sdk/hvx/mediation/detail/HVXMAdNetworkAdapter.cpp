#include "sdk/hvx/mediation/detail/HVXMAdNetworkAdapter.h"

#include "platform/runtime/Class.h"

#include "platform/foundation/NoDestructor.h"

std::vector<std::string> HVXMAdNetworkAdapter::adapterSelectors()
{
    return {"initWithHVXMAdNetworkConnector:",
            "getBannerWithSize:",
            "getInterstitial",
            "stopBeingDelegate",
            "isBannerAnimationOK:",
            "presentInterstitialFromRootViewController:",
            "adapterVersion",
            "networkExtrasClass"};
}

namespace {

std::shared_ptr<const std::set<std::string>> scanAdapterClasses()
{
    std::set<std::string> names;
    for (const auto& registered : Runtime::classList()) {
        // The class itself or its nearest conforming ancestor; the name kept is the class's own.
        for (auto klass = registered; klass; klass = klass->superclass()) {
            if (klass->adoptsProtocol(HVXMAdNetworkAdapter::ProtocolName)) {
                names.insert(registered->name());
                break;
            }
        }
    }
    if (names.empty())
        return nullptr;
    return std::make_shared<const std::set<std::string>>(std::move(names));
}

} // namespace

std::shared_ptr<const std::set<std::string>> HVXMAdNetworkAdapter::availableAdapterNames()
{
    // A function-local static is built once even when first calls race.
    static Foundation::NoDestructor<std::shared_ptr<const std::set<std::string>>> s_names(
        scanAdapterClasses());
    return *s_names;
}

bool HVXMAdNetworkAdapter::classIsAdapterClass(std::string_view className)
{
    return Runtime::conformsToProtocol(className, ProtocolName);
}

bool HVXMAdNetworkAdapter::classImplementsCurrentAdapterAPI(std::string_view className)
{
    return Runtime::instancesRespondToSelector(className, "getBannerWithSize:");
}

std::shared_ptr<HVXMAdNetworkAdapter> HVXMAdNetworkAdapter::adapterNamed(std::string_view className)
{
    if (!classIsAdapterClass(className) || !classImplementsCurrentAdapterAPI(className))
        return nullptr;
    return std::dynamic_pointer_cast<HVXMAdNetworkAdapter>(Runtime::instantiate(className));
}
