#include "app/AppSleepModel.h"

#include "app/AppDelegate.h"
#include "platform/foundation/ThreadChecker.h"

std::shared_ptr<AppSleepModel> AppSleepModel::sharedModel()
{
    static const std::shared_ptr<AppSleepModel> s_shared = std::make_shared<AppSleepModel>();
    return s_shared;
}

void AppSleepModel::downloadActive(bool active)
{
    Foundation::checkMainThread();
    m_isDownloadActive = active;
    setAppIdleTimer();
}

void AppSleepModel::updateActive(bool active)
{
    Foundation::checkMainThread();
    m_isUpdateActive = active;
    setAppIdleTimer();
}

void AppSleepModel::setAppIdleTimer()
{
    Foundation::checkMainThread();
    AppDelegate::sharedDelegate()->setIdleTimerDisabled(m_isUpdateActive || m_isDownloadActive);
}
