// What every mediation adapter is: made by name for one turn of the waterfall, handed its
// connector, asked for a banner of a size or an interstitial, answering only through the
// connector. A class counts as an adapter when the run-time registry says it adopts
// "HVXMAdNetworkAdapter" (itself or through a superclass) and its instances answer
// "getBannerWithSize:" (older adapters lack it); it is created only through its registered
// factory. Adapter classes register with AdapterSelectors so the registry answers for them:
//     Runtime::registerClass<MyAdapter>({.protocols = {HVXMAdNetworkAdapter::ProtocolName},
//                                        .selectors = HVXMAdNetworkAdapter::adapterSelectors(),
//                                        .factory = Runtime::factoryOf<MyAdapter>()});
// The static functions answer which adapter classes the process holds (scanned once, sent
// with every ad request as "adapters") and whether a class is a usable adapter.
#pragma once

#include "sdk/hvx/HVXAdSize.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class HVXMAdNetworkConnector;

namespace UIKit {
class ViewController;
}

class HVXMAdNetworkAdapter {
public:
    static constexpr const char* ProtocolName = "HVXMAdNetworkAdapter";

    virtual ~HVXMAdNetworkAdapter() = default;

    // Keeps the connector without owning it.
    virtual void initWithHVXMAdNetworkConnector(const std::shared_ptr<HVXMAdNetworkConnector>& connector) = 0;
    virtual void getBannerWithSize(HVXAdSize size) = 0;
    virtual void getInterstitial() = 0;
    // Stops every callback (detaches from the network's objects).
    virtual void stopBeingDelegate() = 0;
    virtual bool isBannerAnimationOK(int animationType) = 0;
    virtual void
    presentInterstitialFromRootViewController(const std::shared_ptr<UIKit::ViewController>& controller) = 0;
    virtual std::string adapterVersion() const = 0;
    // The class name of the extras object the adapter reads, or nothing.
    virtual std::optional<std::string> networkExtrasClass() const = 0;
    // Optional: resizing a delivered banner in place.
    virtual bool implementsChangeAdSizeTo() const { return false; }
    virtual void changeAdSizeTo(HVXAdSize) {}

    // The selectors an adapter class registers so respondsToSelector answers for it.
    static std::vector<std::string> adapterSelectors();

    // The names of every registered class that conforms (itself or through a superclass);
    // scanned once per process, the same set on every call; nothing when none qualifies.
    static std::shared_ptr<const std::set<std::string>> availableAdapterNames();
    static bool classIsAdapterClass(std::string_view className);
    // Instances answer "getBannerWithSize:": the adapter API version check.
    static bool classImplementsCurrentAdapterAPI(std::string_view className);
    // A new adapter of that class, made only when the class is registered, conforms and can be
    // created; nothing otherwise.
    static std::shared_ptr<HVXMAdNetworkAdapter> adapterNamed(std::string_view className);
};
