// The state of one full-screen ad controller (HVXViewController), kept in a companion that the
// private object table (HVXPrivateUtilities) holds for the controller; subclasses add theirs in
// companions derived from this one.
#pragma once

#include "platform/foundation/Object.h"

#include <cstdint>
#include <memory>

class HVXDelegateManager;
class HVXSlot;

class HVXViewControllerPrivate
    : public Foundation::Named<HVXViewControllerPrivate, "HVXViewControllerPrivate"> {
public:
    // 1 any, 2 portrait, 3 landscape; 0 is never stored.
    int32_t supportedOrientations = 1;
    std::shared_ptr<HVXDelegateManager> delegateManager;
    bool statusBarWasHidden = false;
    bool publisherIdleTimerDisabled = false;
    // When set, the first controller's disappearance is reported as leaving the application.
    bool appClosing = false;
    // The first controller is being presented or dismissed over the application.
    bool interactingWithParent = false;
    bool viewDidAppear = false;
    // The controller holds itself alive from its presentation until relinquishScreen.
    bool wasPresentedFromViewController = false;
    std::shared_ptr<HVXSlot> slot;
};
