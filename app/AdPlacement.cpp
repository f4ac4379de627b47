#include "app/AdPlacement.h"

namespace {

std::mutex s_sharedMutex;
std::shared_ptr<AdPlacement> s_shared;

} // namespace

std::shared_ptr<AdPlacement> AdPlacement::sharedManager()
{
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared)
        s_shared = std::make_shared<AdPlacement>();
    return s_shared;
}

void AdPlacement::setSharedManager(std::shared_ptr<AdPlacement> manager)
{
    std::lock_guard lock(s_sharedMutex);
    s_shared = std::move(manager);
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
