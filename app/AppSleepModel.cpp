#include "app/AppSleepModel.h"

#include "app/AppHub.h"

std::shared_ptr<AppSleepModel> AppSleepModel::sharedModel()
{
    static const std::shared_ptr<AppSleepModel> s_shared = std::make_shared<AppSleepModel>();
    return s_shared;
}

void AppSleepModel::downloadActive(bool active)
{
    m_isDownloadActive = active;
    setAppIdleTimer();
}

void AppSleepModel::updateActive(bool active)
{
    m_isUpdateActive = active;
    setAppIdleTimer();
}

void AppSleepModel::setAppIdleTimer()
{
    AppHub::sharedDelegate()->setIdleTimerDisabled(m_isUpdateActive || m_isDownloadActive);
}
