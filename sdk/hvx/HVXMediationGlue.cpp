#include "sdk/hvx/HVXMediationGlue.h"

#include "platform/foundation/NoDestructor.h"

#include <mutex>

namespace {

struct GlueFactory {
    std::mutex lock;
    HVXMediationGlue::Factory factory;
};

GlueFactory& glueFactory()
{
    static Foundation::NoDestructor<GlueFactory> instance;
    return instance.get();
}

} // namespace

void HVXMediationGlue::setFactory(Factory factory)
{
    GlueFactory& shared = glueFactory();
    std::lock_guard lock(shared.lock);
    shared.factory = std::move(factory);
}

std::shared_ptr<HVXMediationGlue> HVXMediationGlue::make(const std::shared_ptr<HVXSlot>& slot)
{
    Factory factory;
    {
        GlueFactory& shared = glueFactory();
        std::lock_guard lock(shared.lock);
        factory = shared.factory;
    }
    return factory ? factory(slot) : nullptr;
}
