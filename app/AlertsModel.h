// The server alerts kept on the device. Each alerts document is merged into them: alerts the
// document newly lists are added unread, alerts it no longer lists are dropped, and alerts it
// still lists keep their text and the user's read mark. The list lives in the user defaults
// ("app_alerts", a keyed archive of the alerts) and is rewritten after every change; after a
// merge the catalogue screen is asked (through the hub) to show the first unread alert.
//
//     AlertsModel::sharedModel()->updateAlerts(document);   // main thread, after the fetch
//     auto alert = AlertsModel::sharedModel()->firtsAvailableAlert();
//
// The merge runs on a global queue over a copy of the list and the result replaces the list
// on the main thread, so the screens, which read and mark alerts on the main thread, never see
// a half-merged list. A merge whose copy was overtaken by another change before it could
// replace the list is merged again from the newer list.
#pragma once

#include "app/Alert.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

inline constexpr const char* kAppAlertsKey = "app_alerts";

class AlertsModel : public Foundation::Named<AlertsModel, "AlertsModel"> {
public:
    using AlertList = std::vector<std::shared_ptr<Alert>>;

    static std::shared_ptr<AlertsModel> sharedModel();
    // Loads the stored alerts.
    AlertsModel();

    // The alerts in stored order (a copy of the list; the alerts themselves are shared).
    AlertList appAlerts() const;
    // Merges an alerts document (an array of {"id", "link", "text"}); returns at once.
    void updateAlerts(const Foundation::Array& list);
    // The unread alert with the smallest identifier, or null.
    std::shared_ptr<Alert> firtsAvailableAlert() const;
    // The stored alert with the same identifier becomes read and the list is saved; nothing
    // when no stored alert has it.
    void markAlertAsReaded(const std::shared_ptr<Alert>& alert);
    // The list unarchived from the user defaults; nothing when absent, empty or unreadable.
    std::optional<AlertList> storedAlerts() const;
    void saveAlerts();
    void addAlert(const std::shared_ptr<Alert>& alert);
    // Removes that very alert.
    void removeAlert(const std::shared_ptr<Alert>& alert);

    // What a merge of the document into `stored` gives (no side effects).
    static AlertList mergedAlerts(const AlertList& stored, const Foundation::Array& list);

private:
    // Replaces the list with a merge result when the list is still the one it was merged
    // from; false when it changed meanwhile.
    bool replaceAlerts(AlertList merged, uint64_t generation, bool& changed);
    void presentFirstUnreadAlert() const;

    mutable std::mutex m_mutex;
    AlertList m_appAlerts;
    // Counts the changes of the list's membership, so a merge can tell its copy is stale.
    uint64_t m_generation = 0;
};
