#include "screens/iphone/WebViewController_iPhone.h"

#include "app/AppDelegate.h"
#include "platform/foundation/Bundle.h"
#include "platform/uikit/NavigationController.h"
#include "toolkit/UIViewControllerAppearance.h"
#include "toolkit/UIViewFrameManipulations.h"
#include "toolkit/WebPages.h"

WebViewController_iPhone::~WebViewController_iPhone()
{
    if (auto web = mainWebView())
        web->setDelegate({});
}

void WebViewController_iPhone::viewDidLoad()
{
    UIKit::ViewController::viewDidLoad();
    auto web = mainWebView();
    if (web && AppDelegate::sharedDelegate()->isAdsRemoved())
        UIViewFrameManipulations::growHeightBy(*web, AdsFreeGrowth);
    WebPages::clearWebState();
    UIViewControllerAppearance::setLeftBarButtonItemWithTitle(
        self<WebViewController_iPhone>(), Foundation::Bundle::mainBundle()->localizedString("Back", "", ""));
}

void WebViewController_iPhone::loadWebAddress(const std::string& url)
{
    view();
    WebPages::loadAddress(mainWebView(), url);
}

void WebViewController_iPhone::leftBarButtonClicked()
{
    dismissViewControllerAnimated(true);
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void WebViewController_iPhone::webViewDidStartLoad(UIKit::WebView&)
{
    if (auto spinner = indicatorView())
        spinner->startAnimating();
}

void WebViewController_iPhone::webViewDidFinishLoad(UIKit::WebView&)
{
    if (auto spinner = indicatorView())
        spinner->stopAnimating();
}

void WebViewController_iPhone::webViewDidFailLoadWithError(UIKit::WebView& webView,
                                                           const Foundation::ErrorPtr& error)
{
    WebPages::loadFailed(webView, indicatorView(), error);
}
