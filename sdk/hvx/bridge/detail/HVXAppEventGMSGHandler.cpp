#include "sdk/hvx/bridge/detail/HVXAppEventGMSGHandler.h"

#include "sdk/hvx/bridge/HVXNotification.h"

HVXAppEventGMSGHandler::HVXAppEventGMSGHandler(std::weak_ptr<HVXSlotInterface> slot) : m_slot(std::move(slot))
{
    addSelectorForGMSGActionName(
        "didReceiveAppEventNotification:", [this](const auto& a) { didReceiveAppEventNotification(a); },
        "appEvent");
}

void HVXAppEventGMSGHandler::didReceiveAppEventNotification(const HVXGMSGArguments& arguments)
{
    std::shared_ptr<HVXSlotInterface> slot = m_slot.lock();
    if (!slot || !arguments.note)
        return;
    const Foundation::Dictionary& params = arguments.note->parameters();
    const Foundation::Value* name = params.find("name");
    if (!name || !name->isString())
        return;
    const Foundation::Value* info = params.find("info");
    slot->didReceiveAppEvent(name->stringValue(),
                             info && info->isString() ? std::optional(info->stringValue()) : std::nullopt);
}
