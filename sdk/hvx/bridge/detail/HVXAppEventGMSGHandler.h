// The gmsg message "appEvent" of a slot's ad page: with a "name" (and an optional "info") it
// reaches the application through the slot's delegate manager (adView:didReceiveAppEvent:
// withInfo:, or the interstitial's); without a name nothing happens.
//
// Main-thread object.
#pragma once

#include "sdk/hvx/bridge/HVXGMSGHandler.h"
#include "sdk/hvx/requests/HVXSlotInterface.h"

#include <memory>

class HVXAppEventGMSGHandler
    : public Foundation::Named<HVXAppEventGMSGHandler, "HVXAppEventGMSGHandler", HVXGMSGHandler> {
public:
    explicit HVXAppEventGMSGHandler(std::weak_ptr<HVXSlotInterface> slot);

    std::shared_ptr<HVXSlotInterface> slot() const { return m_slot.lock(); }
    void didReceiveAppEventNotification(const HVXGMSGArguments& arguments);

private:
    std::weak_ptr<HVXSlotInterface> m_slot;
};
