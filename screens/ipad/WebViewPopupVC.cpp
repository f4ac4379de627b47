#include "screens/ipad/WebViewPopupVC.h"

#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "screens/ipad/DeviceFamily_iPad.h"
#include "screens/ipad/MainContainerVC_iPad.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ThreadChecker.h"
#include "toolkit/PopupFade.h"
#include "toolkit/UIViewPSSizes.h"
#include "toolkit/WebPages.h"

namespace {

// The popup that is up (held strongly while it is).
std::shared_ptr<WebViewPopupVC>& webPopupUp()
{
    static Foundation::NoDestructor<std::shared_ptr<WebViewPopupVC>> s_current;
    return *s_current;
}

} // namespace

std::shared_ptr<WebViewPopupVC> WebViewPopupVC::showWithTitle(const std::string& title,
                                                              const std::string& url)
{
    Foundation::checkMainThread();
    hide();
    auto popup = std::make_shared<WebViewPopupVC>();
    webPopupUp() = popup;
    auto family = DeviceFamily_iPad::current();
    auto container = family ? family->mainContainerVC_iPad() : nullptr;
    auto view = popup->view();
    if (container) {
        auto host = container->view();
        host->addSubview(view);
        UIViewPSSizes::setWidth(*view, float(host->bounds().size.width));
        UIViewPSSizes::setHeight(*view, float(host->bounds().size.height));
    }
    if (auto label = popup->titleLabel())
        label->setText(title);
    popup->loadWebAddress(url);
    popup->showPopup();
    return popup;
}

void WebViewPopupVC::hide()
{
    if (auto popup = webPopupUp())
        popup->hidePopup(false);
}

std::shared_ptr<WebViewPopupVC> WebViewPopupVC::currentPopup()
{
    return webPopupUp();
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
    // The popup stays alive until the fade is over.
    PopupFade::fadeOut(view(), FadeDuration, animated, [keep = self<WebViewPopupVC>()] { keep->close(); });
}

void WebViewPopupVC::close()
{
    view()->removeFromSuperview();
    if (webPopupUp().get() == this)
        webPopupUp().reset();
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
