#include "platform/uikit/detail/TargetAction.h"

#include "platform/uikit/Responder.h"

namespace UIKit {

TargetAction TargetAction::named(std::weak_ptr<Foundation::Object> target, std::string name)
{
    bool hasTarget = !target.expired();
    return {.target = std::move(target), .hasTarget = hasTarget, .name = std::move(name)};
}

TargetAction TargetAction::function(std::weak_ptr<Foundation::Object> target, Runtime::Action action)
{
    return {.target = std::move(target), .hasTarget = true, .call = std::move(action)};
}

void TargetAction::send(const std::shared_ptr<Foundation::Object>& sender,
                        const std::shared_ptr<Responder>& chainStart) const
{
    if (hasTarget) {
        auto receiver = target.lock();
        if (!receiver)
            return;
        if (call)
            call(*receiver, sender);
        else
            Runtime::sendAction(*receiver, name, sender);
        return;
    }
    if (name.empty())
        return;
    for (auto responder = chainStart; responder; responder = responder->nextResponder()) {
        if (Runtime::respondsToAction(responder->className(), name)) {
            Runtime::sendAction(*responder, name, sender);
            return;
        }
    }
}

bool TargetAction::sameTargetAndName(const TargetAction& other) const
{
    if (call || other.call || name != other.name || hasTarget != other.hasTarget)
        return false;
    return !target.owner_before(other.target) && !other.target.owner_before(target);
}

} // namespace UIKit
