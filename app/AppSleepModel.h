// Keeps the screen awake while long work runs: the catalogue update panel is shown, or the
// download queue holds at least one download. The update panels and the queue badge report
// those two conditions as they change, and the model disables the application's idle timer
// (through the hub) exactly while either holds.
//
//     AppSleepModel::sharedModel()->updateActive(true);    // the update panel appeared
//     AppSleepModel::sharedModel()->downloadActive(count > 0);
//
// Main thread only.
#pragma once

#include <memory>

class AppSleepModel {
public:
    static std::shared_ptr<AppSleepModel> sharedModel();

    bool isDownloadActive() const { return m_isDownloadActive; }
    bool isUpdateActive() const { return m_isUpdateActive; }

    // Store the condition, then set the idle timer.
    void downloadActive(bool active);
    void updateActive(bool active);
    // The idle timer is disabled exactly when an update or a download is active.
    void setAppIdleTimer();

private:
    bool m_isDownloadActive = false;
    bool m_isUpdateActive = false;
};
