#include "sdk/hvx/views/HVXOpenerInterface.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ServiceSlot.h"

namespace {

Foundation::ServiceSlot<HVXOpenerInterface::Factory>& openerFactory()
{
    static Foundation::NoDestructor<Foundation::ServiceSlot<HVXOpenerInterface::Factory>> s_slot;
    return *s_slot;
}

} // namespace

std::shared_ptr<HVXOpenerInterface> HVXOpenerInterface::create()
{
    auto factory = openerFactory().get();
    return factory && *factory ? (*factory)() : nullptr;
}

void HVXOpenerInterface::setFactory(Factory factory)
{
    openerFactory().install(std::make_shared<Factory>(std::move(factory)));
}
