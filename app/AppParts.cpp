#include "app/AppParts.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ServiceSlot.h"

namespace {

Foundation::ServiceSlot<AppParts>& applicationParts()
{
    static Foundation::NoDestructor<Foundation::ServiceSlot<AppParts>> s_slot(
        [] { return std::make_shared<AppParts>(); });
    return *s_slot;
}

} // namespace

std::shared_ptr<AppParts> AppParts::sharedParts()
{
    return applicationParts().get();
}

void AppParts::setSharedParts(std::shared_ptr<AppParts> parts)
{
    applicationParts().install(std::move(parts));
}

void AppParts::installDefault(std::shared_ptr<AppParts> parts)
{
    applicationParts().installDefault(std::move(parts));
}
