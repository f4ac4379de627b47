// What an ad view hears of a click-through it asked for: the address it ended at (a finished
// load, an application or store address, or the redirect into the store) or the failure, each
// with the name of the action that started it; and the closing of a full-screen view it opened.
// All are optional: the defaults do nothing.
#pragma once

#include "platform/foundation/Error.h"

#include <string>

class ZorvelActionDelegate {
public:
    virtual ~ZorvelActionDelegate() = default;

    virtual void linkProcessed(const std::string& url, const std::string& adAction)
    {
        (void)url;
        (void)adAction;
    }
    virtual void linkNotProcessed(const Foundation::ErrorPtr& error, const std::string& adAction)
    {
        (void)error;
        (void)adAction;
    }

    // A full-screen view the ad opened (the click-through browser, a network's ad) is about to
    // close, and has closed.
    virtual void externalAdWillClose() {}
    virtual void externalAdDidClose() {}
};
