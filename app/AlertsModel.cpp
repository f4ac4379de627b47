#include "app/AlertsModel.h"

#include "app/DeviceFamily.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>

using Foundation::Value;

namespace {

bool containsId(const AlertsModel::AlertList& alerts, int backendId)
{
    return std::any_of(alerts.begin(), alerts.end(),
                       [backendId](const auto& alert) { return alert->backendId() == backendId; });
}

} // namespace

std::shared_ptr<AlertsModel> AlertsModel::sharedModel()
{
    static const std::shared_ptr<AlertsModel> shared = std::make_shared<AlertsModel>();
    return shared;
}

AlertsModel::AlertsModel() : m_appAlerts(storedAlerts().value_or(AlertList())) {}

AlertsModel::AlertList AlertsModel::appAlerts() const
{
    std::lock_guard lock(m_mutex);
    return m_appAlerts;
}

void AlertsModel::updateAlerts(const Foundation::Array& list)
{
    auto self = this->self<AlertsModel>();
    Dispatch::Queue::global(Dispatch::Priority::Default).async([self, list] {
        AlertList base;
        uint64_t generation;
        {
            std::lock_guard lock(self->m_mutex);
            base = self->m_appAlerts;
            generation = self->m_generation;
        }
        AlertList merged = mergedAlerts(base, list);
        Dispatch::Queue::main().async([self, list, merged = std::move(merged), generation]() mutable {
            bool changed = false;
            if (!self->replaceAlerts(std::move(merged), generation, changed))
                return self->updateAlerts(list);
            if (changed || list.empty())
                self->saveAlerts();
            self->presentFirstUnreadAlert();
        });
    });
}

AlertsModel::AlertList AlertsModel::mergedAlerts(const AlertList& stored, const Foundation::Array& list)
{
    if (list.empty())
        return {};
    AlertList fresh;
    fresh.reserve(list.size());
    for (const Value& entry : list)
        fresh.push_back(Alert::alertWithData(entry));
    AlertList merged = stored;
    for (const auto& alert : fresh)
        if (!containsId(merged, alert->backendId()))
            merged.push_back(alert);
    std::erase_if(merged, [&](const auto& alert) { return !containsId(fresh, alert->backendId()); });
    return merged;
}

bool AlertsModel::replaceAlerts(AlertList merged, uint64_t generation, bool& changed)
{
    std::lock_guard lock(m_mutex);
    if (generation != m_generation)
        return false;
    changed = merged != m_appAlerts;
    if (changed) {
        m_appAlerts = std::move(merged);
        ++m_generation;
    }
    return true;
}

void AlertsModel::presentFirstUnreadAlert() const
{
    auto family = DeviceFamily::current();
    family->revealCatalogueScreen();
    if (firtsAvailableAlert())
        family->showCurrentServerAlert();
}

std::shared_ptr<Alert> AlertsModel::firtsAvailableAlert() const
{
    std::lock_guard lock(m_mutex);
    std::shared_ptr<Alert> first;
    for (const auto& alert : m_appAlerts)
        if (!alert->userRead() && (!first || alert->backendId() < first->backendId()))
            first = alert;
    return first;
}

void AlertsModel::markAlertAsReaded(const std::shared_ptr<Alert>& alert)
{
    if (!alert)
        return;
    std::shared_ptr<Alert> stored;
    {
        std::lock_guard lock(m_mutex);
        auto found = std::find_if(m_appAlerts.begin(), m_appAlerts.end(),
                                  [&](const auto& a) { return a->backendId() == alert->backendId(); });
        if (found == m_appAlerts.end())
            return;
        stored = *found;
    }
    stored->setUserRead(true);
    saveAlerts();
}

std::optional<AlertsModel::AlertList> AlertsModel::storedAlerts() const
{
    Alert::registerForArchiving();
    std::optional<Foundation::Data> archive =
        Foundation::UserDefaults::standardUserDefaults()->dataForKey(kAppAlertsKey);
    if (!archive || archive->empty())
        return std::nullopt;
    std::optional<Value> root = Foundation::KeyedUnarchiver::unarchiveObjectWithData(*archive);
    if (!root || !root->isArray() || root->array().empty())
        return std::nullopt;
    AlertList alerts;
    for (const Value& element : root->array())
        if (auto alert = element.objectAs<Alert>())
            alerts.push_back(std::move(alert));
    return alerts;
}

void AlertsModel::saveAlerts()
{
    Foundation::Array archived;
    for (const auto& alert : appAlerts())
        archived.push_back(Value(alert));
    std::optional<Foundation::Data> archive = Foundation::KeyedArchiver::archivedDataWithRootObject(archived);
    if (!archive)
        return;
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    defaults->setObject(*archive, kAppAlertsKey);
    defaults->synchronize();
}

void AlertsModel::addAlert(const std::shared_ptr<Alert>& alert)
{
    if (!alert)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_appAlerts.push_back(alert);
        ++m_generation;
    }
    saveAlerts();
}

void AlertsModel::removeAlert(const std::shared_ptr<Alert>& alert)
{
    {
        std::lock_guard lock(m_mutex);
        if (std::erase(m_appAlerts, alert) == 0)
            return;
        ++m_generation;
    }
    saveAlerts();
}
