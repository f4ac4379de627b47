#include "screens/iphone/WebViewController_iPhone.h"

#include "app/AppDelegate.h"
#include "platform/foundation/Bundle.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/NavigationController.h"
#include "toolkit/categories/UIViewControllerAppearance.h"
#include "toolkit/categories/UIViewFrameManipulations.h"
#include "toolkit/controllers/WebPages.h"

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

void WebViewController_iPhone::registerNibBindings()
{
    Runtime::registerClass<WebViewController_iPhone>();
    Runtime::registerAction<WebViewController_iPhone>("leftBarButtonClicked",
                                                      &WebViewController_iPhone::leftBarButtonClicked);
}
