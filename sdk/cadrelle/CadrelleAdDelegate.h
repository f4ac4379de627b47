// What an application hears from a rich-media ad. Every method is optional: the defaults do
// nothing, as a delegate that does not answer the selector. All calls arrive on the main thread.
#pragma once

class CadrelleAdDelegate {
public:
    virtual ~CadrelleAdDelegate() = default;
    // The ad page reported "OK", or the fallback network delivered an ad.
    virtual void CdAdReceived() {}
    // The page reported "House Ad" or "Unknown AppID".
    virtual void CdDefaultAdReceived() {}
    // The request or the page failed, or the page reported "Internal Error" or "Invalid Input".
    virtual void CdAdFailed() {}
    // The ad opened a click-through address in the kit's browser, or the fallback ad was tapped.
    virtual void CdAdClicked() {}
    virtual void CdAdWillShow() {}
    virtual void CdAdDidShow() {}
    virtual void CdAdWillHide() {}
    virtual void CdAdDidHide() {}
    virtual void CdAdWillClose() {}
    virtual void CdAdDidClose() {}
    virtual void CdAdWillResize() {}
    virtual void CdAdDidResize() {}
    virtual void CdAdWillExpand() {}
    virtual void CdAdDidExpand() {}
    virtual void CdAppShouldSuspend() {}
    virtual void CdAppShouldResume() {}
    // A full-screen ad closed, or the fallback full-screen ad was dismissed.
    virtual void CdDismissScreen() {}
};
