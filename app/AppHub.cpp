#include "app/AppHub.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"

namespace {

std::mutex s_sharedMutex;
std::shared_ptr<AppHub> s_shared;

} // namespace

std::shared_ptr<AppHub> AppHub::sharedDelegate()
{
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared)
        s_shared = std::make_shared<AppHub>();
    return s_shared;
}

void AppHub::setSharedDelegate(std::shared_ptr<AppHub> hub)
{
    std::lock_guard lock(s_sharedMutex);
    s_shared = std::move(hub);
}

bool AppHub::addSkipBackupAttributeToItemAtURL(const Foundation::URL& url)
{
    if (!url.isFileURL())
        return false;
    return Foundation::FileManager::defaultManager().setExcludedFromBackup(url.path(), true);
}

std::shared_ptr<SettingsManager> AppHub::settingsManager() const
{
    std::lock_guard lock(m_mutex);
    return m_settingsManager;
}

void AppHub::setSettingsManager(std::shared_ptr<SettingsManager> manager)
{
    std::lock_guard lock(m_mutex);
    m_settingsManager = std::move(manager);
}

bool AppHub::isAdsRemoved() const
{
    return Foundation::UserDefaults::standardUserDefaults()->boolForKey(kAdsRemovedKey);
}

void AppHub::removeADS()
{
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    defaults->setBool(true, kAdsRemovedKey);
    defaults->synchronize();
}
