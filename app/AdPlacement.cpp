#include "app/AdPlacement.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ServiceSlot.h"

namespace {

Foundation::ServiceSlot<AdPlacement>& adPlacement()
{
    static Foundation::NoDestructor<Foundation::ServiceSlot<AdPlacement>> s_slot(
        [] { return std::make_shared<AdPlacement>(); });
    return *s_slot;
}

} // namespace

std::shared_ptr<AdPlacement> AdPlacement::sharedManager()
{
    return adPlacement().get();
}

void AdPlacement::setSharedManager(std::shared_ptr<AdPlacement> manager)
{
    adPlacement().install(std::move(manager));
}

void AdPlacement::updateADSforName(const std::optional<std::string>& name)
{
    record("updateADSforName", name ? Foundation::Value(*name) : Foundation::Value());
}

void AdPlacement::updateAsdPopupShowPermissions(bool canShow)
{
    record("updateAsdPopupShowPermissions", canShow);
}

void AdPlacement::presentAdsPopoverIfNeeded()
{
    record("presentAdsPopoverIfNeeded", {});
}

void AdPlacement::showFullScreenBanner()
{
    record("showFullScreenBanner", {});
}

void AdPlacement::didClickedOnAds()
{
    record("didClickedOnAds", {});
}

std::vector<AdPlacement::Call> AdPlacement::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void AdPlacement::record(std::string operation, Foundation::Value argument)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({std::move(operation), std::move(argument)});
}
