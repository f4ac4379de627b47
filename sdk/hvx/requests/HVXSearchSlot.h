// The slot of a search banner: the ordinary slot, except that its ad URL is built by the ad
// server's search core script ("/safa/sdk-core-v40.js" on the static script host).
//
// Main-thread object.
#pragma once

#include "sdk/hvx/requests/HVXSlot.h"

class HVXSearchSlot : public Foundation::Named<HVXSearchSlot, "HVXSearchSlot", HVXSlot> {
public:
    static constexpr const char* SearchScriptURLPath = "/safa/sdk-core-v40.js";

    using Named::Named;

    // initWithView: a search banner's slot.
    static std::shared_ptr<HVXSearchSlot> initWithView(const std::shared_ptr<HVXBannerView>& view);

    std::string jsBuildAdURL() override;
};
