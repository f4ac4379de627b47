// The state of one full-screen ad controller (HVXViewController), kept in a companion that the
// private object table (HVXPrivateUtilities) holds for the controller; subclasses add theirs in
// companions derived from this one.
#pragma once

#include "platform/foundation/Object.h"

#include <cstdint>
#include <memory>

class HVXDelegateManager;
class HVXSlotInterface;

class HVXViewControllerPrivate
    : public Foundation::Named<HVXViewControllerPrivate, "HVXViewControllerPrivate"> {
public:
    // 1 any, 2 portrait, 3 landscape; 0 is never stored.
    int32_t m_supportedOrientations = 1;
    std::shared_ptr<HVXDelegateManager> m_delegateManager;
    bool m_statusBarWasHidden = false;
    bool m_publisherIdleTimerDisabled = false;
    // When set, the first controller's disappearance is reported as leaving the application.
    bool m_appClosing = false;
    // The first controller is being presented or dismissed over the application.
    bool m_interactingWithParent = false;
    bool m_viewDidAppear = false;
    // The controller holds itself alive from its presentation until relinquishScreen.
    bool m_wasPresentedFromViewController = false;
    std::shared_ptr<HVXSlotInterface> m_slot;
};
