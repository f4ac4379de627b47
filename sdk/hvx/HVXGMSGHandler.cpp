#include "sdk/hvx/HVXGMSGHandler.h"

#include "sdk/hvx/HVXNotification.h"

bool HVXGMSGHandler::isGMSG(const std::optional<Foundation::URL>& url)
{
    return HVXNotification::isNotificationURL(url);
}
