// The gmsg messages every SDK web view's delegate answers whatever the page: "httpTrack" (pings
// "u"), "log" (writes "string" to the system log), "touch" (tells the request signal of a
// touch; "tx", "ty", "td" as integers, -1 when absent), "vibrate" (system sound 4095),
// "canOpenURLs" (answers the page "openableURLs" with {text: true/false} for each of the
// comma-separated "urls") and "close" (the full-screen ad the web view lies in closes).
//
// Main-thread object.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "sdk/hvx/bridge/HVXGMSGHandler.h"

#include <cstdint>
#include <string>

class HVXDefaultGMSGHandler
    : public Foundation::Named<HVXDefaultGMSGHandler, "HVXDefaultGMSGHandler", HVXGMSGHandler> {
public:
    HVXDefaultGMSGHandler();

    // The value's integer when it reads as one, else the default.
    static int64_t integerForKey(const std::string& key, const Foundation::Dictionary& dictionary,
                                 int64_t defaultValue);

    void didReceiveTrackHTTPNotification(const HVXGMSGArguments& arguments);
    void didReceiveLogNotification(const HVXGMSGArguments& arguments);
    void didReceiveTouchNotification(const HVXGMSGArguments& arguments);
    void didReceiveVibrateNotification(const HVXGMSGArguments& arguments);
    void didReceiveCanOpenURLsNotification(const HVXGMSGArguments& arguments);
    void didReceiveCloseNotification(const HVXGMSGArguments& arguments);
};
