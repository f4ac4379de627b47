#include "sdk/hvx/HVXOpenerInterface.h"

#include "platform/foundation/NoDestructor.h"

#include <mutex>

namespace {

struct FactorySlot {
    std::mutex lock;
    HVXOpenerInterface::Factory factory;
};

FactorySlot& factorySlot()
{
    static Foundation::NoDestructor<FactorySlot> s_slot;
    return s_slot.get();
}

} // namespace

std::shared_ptr<HVXOpenerInterface> HVXOpenerInterface::create()
{
    HVXOpenerInterface::Factory factory;
    {
        std::lock_guard lock(factorySlot().lock);
        factory = factorySlot().factory;
    }
    return factory ? factory() : nullptr;
}

void HVXOpenerInterface::setFactory(Factory factory)
{
    std::lock_guard lock(factorySlot().lock);
    factorySlot().factory = std::move(factory);
}
