// What a slot asks of mediation when the ad server answers with a mediation configuration
// instead of an ad. The mediation module's glue (HVXMToHVXGlue) implements it and installs
// its maker with setFactory from its registerClasses(); every slot then makes one glue at its
// set-up, pointing back at the slot. Without a maker a slot has no glue, and a mediation answer
// fails its request with code 7 (mediation data error).
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class HVXAdType;
class HVXSlot;

namespace UIKit {
class ViewController;
}

class HVXMediationGlue {
public:
    using Factory = std::function<std::shared_ptr<HVXMediationGlue>(const std::shared_ptr<HVXSlot>& slot)>;

    virtual ~HVXMediationGlue() = default;

    static void setFactory(Factory factory);
    // A glue for that slot; nothing while no mediation module installed its maker.
    static std::shared_ptr<HVXMediationGlue> make(const std::shared_ptr<HVXSlot>& slot);

    // The configuration read from the response's dictionary (nothing when the text was no
    // JSON dictionary) for the ad unit: on success the waterfall starts for `type` (the
    // configuration's own type replaced, with the publisher-log warning, when it is not
    // valid) and the configuration's refresh interval is answered; on failure the
    // configuration's error (the slot fails its request with it).
    struct Answer {
        Foundation::ErrorPtr error;
        double refreshInterval = 0;
    };
    virtual Answer requestAdWithType(const std::shared_ptr<HVXAdType>& type,
                                     const std::optional<Foundation::Dictionary>& configDict,
                                     const std::string& adUnitID) = 0;
    // Whether mediation handles a new ad type itself (no reload then).
    virtual bool changeAdTypeTo(const std::shared_ptr<HVXAdType>& type) = 0;
    virtual void cancel() = 0;
    virtual void
    presentInterstitialFromRootViewController(const std::shared_ptr<UIKit::ViewController>& root) = 0;
    virtual std::shared_ptr<Foundation::Object> mediatedInterstitial() const = 0;
    // The class name of the adapter whose network delivered the shown ad, or nothing.
    virtual std::optional<std::string> receivedAdapterClassName() const = 0;
};
