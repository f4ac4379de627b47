// The ad view's full-screen takeovers: the one takeover controller of all ads, the choice of
// controller for a takeover frame, and taking the takeover's windows down.
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ThreadChecker.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/takeover/ZorvelAdMraidViewController.h"
#include "sdk/zorvelads/takeover/ZorvelAdViewController.h"
#include "sdk/zorvelads/takeover/ZorvelAdWindowBasedMraidViewController.h"
#include "sdk/zorvelads/takeover/ZorvelAdWindowBasedViewController.h"
#include "sdk/zorvelads/takeover/detail/TakeoverContent.h"

#include <utility>

namespace ZorvelTakeover {

std::shared_ptr<IZorvelAdViewController>& takeoverSlot()
{
    static Foundation::NoDestructor<std::shared_ptr<IZorvelAdViewController>> s_controller;
    return *s_controller;
}

} // namespace ZorvelTakeover

std::shared_ptr<IZorvelAdViewController> ZorvelAd::takeoverController()
{
    return ZorvelTakeover::takeoverSlot();
}

void ZorvelAd::setTakeoverController(std::shared_ptr<IZorvelAdViewController> controller)
{
    ZorvelTakeover::takeoverSlot() = std::move(controller);
}

void ZorvelAd::removeWindow()
{
    Foundation::checkMainThread();
    // The slot is empty before the controller goes: whatever its removal sets off finds none.
    if (auto controller = std::exchange(ZorvelTakeover::takeoverSlot(), nullptr))
        controller->removeWindow();
}

void ZorvelAd::showTakeover()
{
    Foundation::checkMainThread();
    auto ad = self<ZorvelAd>();
    if (auto controller = takeoverController()) {
        controller->loadAd(ad);
        return;
    }
    if (ZorvelTakeover::isVideo(ZorvelTakeover::currentFrameOf(ad))) {
        setTakeoverController(ZorvelAdWindowBasedViewController::initWithAd(ad));
        return;
    }
    if (auto parent = parentViewController()) {
        std::shared_ptr<ZorvelAdModalController> modal;
        if (mraidAdLoaded())
            modal = ZorvelAdMraidViewController::initWithAd(ad);
        else
            modal = ZorvelAdViewController::initWithAd(ad);
        setTakeoverController(modal);
        parent->presentViewController(modal, false);
        return;
    }
    if (mraidAdLoaded())
        setTakeoverController(ZorvelAdWindowBasedMraidViewController::initWithAd(ad));
    else
        setTakeoverController(ZorvelAdWindowBasedViewController::initWithAd(ad));
}
