// The base of the web page screens of both families (the tablet's WebViewPopupVC, the phone's
// ReportProblemViewController_iPhone and WebViewController_iPhone): a screen whose nib gives it
// a web view ("mainWebView") with the screen as its delegate, and a spinner ("indicatorView")
// that follows the web view's loads (SpinnerWebViewDelegate: a page that fails to load is told
// with the network-error alert). Both outlets are weak; on destruction the screen lets go of
// the web view's delegate.
// A subclass inherits both outlets with the members.
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Outlet.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/ViewController.h"
#include "platform/webview/WebView.h"
#include "toolkit/activity/SpinnerWebViewDelegate.h"

#include <memory>

class WebPageScreen : public UIKit::ViewController, public SpinnerWebViewDelegate {
public:
    using UIKit::ViewController::ViewController;
    ~WebPageScreen() override;

    Foundation::Outlet<UIKit::ActivityIndicatorView> indicatorView{this, "indicatorView"};
    Foundation::Outlet<UIKit::WebView> mainWebView{this, "mainWebView"};

protected:
    std::shared_ptr<UIKit::ActivityIndicatorView> loadSpinner() const override { return indicatorView(); }
};
