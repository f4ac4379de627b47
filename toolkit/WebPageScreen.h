// The base of the web page screens of both families (the tablet's WebViewPopupVC, the phone's
// ReportProblemViewController_iPhone and WebViewController_iPhone): a screen whose nib gives it
// a web view ("mainWebView") with the screen as its delegate, and a spinner ("indicatorView")
// that follows the web view's loads (SpinnerWebViewDelegate: a page that fails to load is told
// with the network-error alert). Both outlets are weak; on destruction the screen lets go of
// the web view's delegate.
//
//     class WebViewPopupVC : public Foundation::Named<WebViewPopupVC, "WebViewPopupVC", WebPageScreen> { ...
//     }; WebPageScreen::registerOutlets<WebViewPopupVC>();    // beside the class's registration
//
// Main-thread objects.
#pragma once

#include "platform/runtime/Properties.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/WebView.h"
#include "toolkit/SpinnerWebViewDelegate.h"

#include <memory>

class WebPageScreen : public UIKit::ViewController, public SpinnerWebViewDelegate {
public:
    using UIKit::ViewController::ViewController;
    ~WebPageScreen() override;

    std::shared_ptr<UIKit::ActivityIndicatorView> indicatorView() const { return m_indicatorView.lock(); }
    void setIndicatorView(std::weak_ptr<UIKit::ActivityIndicatorView> view)
    {
        m_indicatorView = std::move(view);
    }
    std::shared_ptr<UIKit::WebView> mainWebView() const { return m_mainWebView.lock(); }
    void setMainWebView(std::weak_ptr<UIKit::WebView> view) { m_mainWebView = std::move(view); }

    // Registers the two outlets for the screen class (a registered, named subclass).
    template <class Screen> static void registerOutlets()
    {
        Runtime::registerWeakOutlet<Screen, UIKit::ActivityIndicatorView>("indicatorView",
                                                                          &Screen::setIndicatorView);
        Runtime::registerWeakOutlet<Screen, UIKit::WebView>("mainWebView", &Screen::setMainWebView);
    }

protected:
    std::shared_ptr<UIKit::ActivityIndicatorView> loadSpinner() const override { return indicatorView(); }

private:
    std::weak_ptr<UIKit::ActivityIndicatorView> m_indicatorView;
    std::weak_ptr<UIKit::WebView> m_mainWebView;
};
