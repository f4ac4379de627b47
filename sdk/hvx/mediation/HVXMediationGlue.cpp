#include "sdk/hvx/mediation/HVXMediationGlue.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ServiceSlot.h"

namespace {

Foundation::ServiceSlot<HVXMediationGlue::Factory>& glueFactory()
{
    static Foundation::NoDestructor<Foundation::ServiceSlot<HVXMediationGlue::Factory>> s_slot;
    return *s_slot;
}

} // namespace

void HVXMediationGlue::setFactory(Factory factory)
{
    glueFactory().install(std::make_shared<Factory>(std::move(factory)));
}

std::shared_ptr<HVXMediationGlue> HVXMediationGlue::make(const std::shared_ptr<HVXSlot>& slot)
{
    auto factory = glueFactory().get();
    return factory && *factory ? (*factory)(slot) : nullptr;
}
