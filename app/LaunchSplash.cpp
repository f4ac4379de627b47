#include "app/LaunchSplash.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ServiceSlot.h"

namespace {

// The splash's maker, held as a service (an empty maker is none).
Foundation::ServiceSlot<const LaunchSplash::Maker>& makerSlot()
{
    static Foundation::NoDestructor<Foundation::ServiceSlot<const LaunchSplash::Maker>> s_slot;
    return *s_slot;
}

} // namespace

void LaunchSplash::setMaker(Maker maker)
{
    makerSlot().install(maker ? std::make_shared<const Maker>(std::move(maker)) : nullptr);
}

std::shared_ptr<LaunchSplash> LaunchSplash::make()
{
    auto maker = makerSlot().get();
    return maker ? (*maker)() : nullptr;
}
