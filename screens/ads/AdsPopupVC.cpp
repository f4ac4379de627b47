#include "screens/ads/AdsPopupVC.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/Device.h"
#include "screens/ipad/DeviceFamily_iPad.h"
#include "screens/ipad/MainContainerVC_iPad.h"
#include "screens/iphone/DeviceFamily_iPhone.h"
#include "screens/iphone/TabBarController_iPhone.h"
#include "toolkit/popups/CurrentPopup.h"
#include "toolkit/popups/PopupFade.h"

namespace {

using Shown = CurrentPopup<AdsPopupVC>;

// The view the popup covers: the tablet's root container's, else the phone's tab controller's.
std::shared_ptr<UIKit::View> hostView(bool tablet)
{
    if (tablet) {
        auto family = DeviceFamily_iPad::current();
        auto container = family ? family->mainContainerVC_iPad() : nullptr;
        return container ? container->view() : nullptr;
    }
    auto family = DeviceFamily_iPhone::current();
    auto tabs = family ? family->tabBarController_iPhone() : nullptr;
    return tabs ? tabs->view() : nullptr;
}

} // namespace

std::shared_ptr<AdsPopupVC> AdsPopupVC::show()
{
    Foundation::checkMainThread();
    bool tablet = UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
    auto popup = std::make_shared<AdsPopupVC>(tablet ? "AdsPopupVC_iPad" : "AdsPopupVC_iPhone");
    Shown::layOver(popup, hostView(tablet));
    if (auto label = popup->titleLabel())
        label->setText(Foundation::Bundle::mainBundle()->localizedString("Келмора", "", ""));
    if (auto slot = popup->adsView())
        slot->initAdsForUserClick();
    popup->showPopup();
    return popup;
}

void AdsPopupVC::hide()
{
    Shown::hide();
}

std::shared_ptr<AdsPopupVC> AdsPopupVC::currentPopup()
{
    return Shown::get();
}

void AdsPopupVC::showPopup()
{
    PopupFade::fadeIn(view(), FadeDuration);
}

void AdsPopupVC::hidePopup(bool animated)
{
    Foundation::checkMainThread();
    Shown::fadeOutAndClose(*this, FadeDuration, animated);
}

void AdsPopupVC::cancelButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    hidePopup(true);
}

void AdsPopupVC::viewDidUnload()
{
    titleLabel.reset();
    vignetteImageView.reset();
}

UIKit::InterfaceOrientationMask AdsPopupVC::supportedInterfaceOrientations() const
{
    return UIKit::InterfaceOrientationMaskAll;
}

void AdsPopupVC::registerNibBindings()
{
    Runtime::registerClass<AdsPopupVC>();
    Runtime::registerAction<AdsPopupVC>("cancelButtonClicked:", &AdsPopupVC::cancelButtonClicked);
}
