#include "screens/ipad/WebViewPopupVC.h"

#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "screens/ipad/DeviceFamily_iPad.h"
#include "screens/ipad/MainContainerVC_iPad.h"

#include "platform/foundation/ThreadChecker.h"
#include "toolkit/controllers/WebPages.h"
#include "toolkit/popups/CurrentPopup.h"
#include "toolkit/popups/PopupFade.h"

namespace {

using Shown = CurrentPopup<WebViewPopupVC>;

} // namespace

std::shared_ptr<WebViewPopupVC> WebViewPopupVC::showWithTitle(const std::string& title,
                                                              const std::string& url)
{
    Foundation::checkMainThread();
    auto popup = std::make_shared<WebViewPopupVC>();
    auto family = DeviceFamily_iPad::current();
    auto container = family ? family->mainContainerVC_iPad() : nullptr;
    Shown::layOver(popup, container ? container->view() : nullptr);
    if (auto label = popup->titleLabel())
        label->setText(title);
    popup->loadWebAddress(url);
    popup->showPopup();
    return popup;
}

void WebViewPopupVC::hide()
{
    Shown::hide();
}

std::shared_ptr<WebViewPopupVC> WebViewPopupVC::currentPopup()
{
    return Shown::get();
}

void WebViewPopupVC::viewDidLoad()
{
    UIKit::ViewController::viewDidLoad();
    WebPages::clearWebState();
}

void WebViewPopupVC::showPopup()
{
    PopupFade::fadeIn(view(), FadeDuration);
}

void WebViewPopupVC::hidePopup(bool animated)
{
    Foundation::checkMainThread();
    Shown::fadeOutAndClose(*this, FadeDuration, animated);
}

void WebViewPopupVC::loadWebAddress(const std::string& url)
{
    WebPages::loadAddress(mainWebView(), url);
}

void WebViewPopupVC::cancelButtonClicked(const std::shared_ptr<Foundation::Object>&)
{
    hidePopup(true);
}

UIKit::InterfaceOrientationMask WebViewPopupVC::supportedInterfaceOrientations() const
{
    return UIKit::InterfaceOrientationMaskAll;
}

void WebViewPopupVC::registerNibBindings()
{
    Runtime::registerClass<WebViewPopupVC>();
    Runtime::registerAction<WebViewPopupVC>("cancelButtonClicked:", &WebViewPopupVC::cancelButtonClicked);
}
