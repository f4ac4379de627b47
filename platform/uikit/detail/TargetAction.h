// Target–action pairs as controls and gesture recognizers keep them: an action given as a
// function or by name, for a target held weakly. A function runs only while its target lives
// (a message to a released target is a message to nil). A named action goes through the run
// time's action table of the target's class; with no target at all it travels up the
// responder chain from the first responder of the sender's window (or from the sender when
// the window has none) to the first object whose class has the action, as the platform sends
// an action to nil.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/runtime/Messages.h"

#include <memory>
#include <string>

namespace UIKit {

class Responder;

struct TargetAction {
    std::weak_ptr<Foundation::Object> target;
    // False for an action sent up the responder chain.
    bool hasTarget = false;
    Runtime::Action call{};
    std::string name{};

    // A named action; an empty target sends it up the responder chain.
    static TargetAction named(std::weak_ptr<Foundation::Object> target, std::string name);
    // A function for a target that must be alive to hear it.
    static TargetAction function(std::weak_ptr<Foundation::Object> target, Runtime::Action action);

    // `chainStart` is where an action without a target starts its search.
    void send(const std::shared_ptr<Foundation::Object>& sender,
              const std::shared_ptr<Responder>& chainStart) const;
    bool sameTargetAndName(const TargetAction& other) const;
};

} // namespace UIKit
