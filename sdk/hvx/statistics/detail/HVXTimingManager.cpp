#include "sdk/hvx/statistics/detail/HVXTimingManager.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"

HVXTimingManager::HVXTimingManager(std::set<std::string> transientTimings)
    : m_transientTimings(std::move(transientTimings))
{
}

HVXTimingManager::~HVXTimingManager()
{
    Foundation::NotificationCenter::defaultCenter().removeObserver(this);
    savePersistentTimings();
}

std::vector<std::shared_ptr<HVXTiming>> HVXTimingManager::timings() const
{
    std::vector<std::shared_ptr<HVXTiming>> all;
    for (const auto& [name, timing] : m_timings)
        all.push_back(timing);
    return all;
}

std::vector<std::string> HVXTimingManager::categories() const
{
    std::vector<std::string> names;
    for (const auto& [name, timing] : m_timings)
        names.push_back(name);
    return names;
}

void HVXTimingManager::addTiming(const std::shared_ptr<HVXTiming>& timing)
{
    if (timing)
        m_timings[timing->category()] = timing;
}

std::shared_ptr<HVXTiming> HVXTimingManager::addTimingWithCategory(const std::string& category)
{
    auto timing = std::make_shared<HVXTiming>(category);
    addTiming(timing);
    return timing;
}

std::shared_ptr<HVXTiming> HVXTimingManager::timingForCategory(const std::string& category) const
{
    auto found = m_timings.find(category);
    return found == m_timings.end() ? nullptr : found->second;
}

void HVXTimingManager::removeTiming(const std::shared_ptr<HVXTiming>& timing)
{
    if (timing)
        removeTimingForCategory(timing->category());
}

void HVXTimingManager::removeTimingForCategory(const std::string& category)
{
    m_timings.erase(category);
}

void HVXTimingManager::removeTimingsForCategories(const std::vector<std::string>& categories)
{
    for (const std::string& category : categories)
        m_timings.erase(category);
}

void HVXTimingManager::removeAllTimings()
{
    m_timings.clear();
}

std::optional<std::string> HVXTimingManager::userDefaultsKey() const
{
    if (!m_userDefaultsKey && m_identifier)
        m_userDefaultsKey = Foundation::format("harlund_timing_%@", *m_identifier);
    return m_userDefaultsKey;
}

void HVXTimingManager::loadPersistentTimings()
{
    auto key = userDefaultsKey();
    if (!key)
        return;
    Foundation::Value stored = Foundation::UserDefaults::standardUserDefaults()->objectForKey(*key);
    double now = HVXTiming::counter();
    for (const auto& [name, representation] : stored.dictionary()) {
        if (m_transientTimings.count(name)) {
            m_timings.erase(name);
            continue;
        }
        if (!representation.isDictionary())
            continue;
        auto timing = HVXTiming::timingWithDictionaryRepresentation(representation.dictionary());
        // Stored under an earlier boot of the monotonic clock: its span would mean nothing.
        if (timing->startTimestamp() > now)
            continue;
        m_timings[name] = timing;
    }
}

void HVXTimingManager::savePersistentTimings()
{
    auto key = userDefaultsKey();
    if (!key)
        return;
    Foundation::Dictionary stored;
    for (const auto& [name, timing] : m_timings)
        if (!m_transientTimings.count(name))
            stored.set(name, timing->dictionaryRepresentation());
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    defaults->setObject(stored, *key);
    defaults->synchronize();
}

void HVXTimingManager::setIdentifier(const std::string& identifier)
{
    auto& center = Foundation::NotificationCenter::defaultCenter();
    center.removeObserver(this);
    m_identifier = identifier;
    loadPersistentTimings();
    center.addObserver(this, UIKit::ApplicationWillTerminateNotification, Foundation::Value(),
                       [this](const Foundation::Notification&) { savePersistentTimings(); });
}
