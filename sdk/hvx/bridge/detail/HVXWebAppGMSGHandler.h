// The gmsg message "customClose" of a full-screen ad page: the full-screen controller the web
// view lies in draws its own close button or leaves it to the page ("custom_close" = "1"),
// through the controller's "setUseCustomClose:" (found by name, so a web view in any other
// controller is untouched).
//
// Main-thread object.
#pragma once

#include "sdk/hvx/bridge/HVXGMSGHandler.h"

class HVXWebAppGMSGHandler
    : public Foundation::Named<HVXWebAppGMSGHandler, "HVXWebAppGMSGHandler", HVXGMSGHandler> {
public:
    HVXWebAppGMSGHandler();

    void didReceiveCustomCloseNotification(const HVXGMSGArguments& arguments);
};
