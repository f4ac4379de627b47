// What every ad unit of the SDK tells the application: a failed load or show (required), an ad
// that arrived, was shown, clicked or closed. A unit holds its delegate weakly and calls it after
// its own handler block; the optional calls do nothing unless overridden.
#pragma once

#include "platform/foundation/Error.h"

class TambletAdsDelegate {
public:
    virtual ~TambletAdsDelegate() = default;

    virtual void tambletAdDidFailWithError(const Foundation::ErrorPtr& error) = 0;
    virtual void tambletAdDidReceive() {}
    virtual void tambletAdDisplayed() {}
    virtual void tambletUserClickedInTheAd() {}
    virtual void tambletUserClosedTheAd() {}
    // Part of the interface, never sent.
    virtual void installDidReceive() {}
    virtual void installDidFail() {}
};
