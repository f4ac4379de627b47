// The phone's problem report: the report page of the maker's server in a web view, titled
// "Report a problem", with a cancel image button on the left of the navigation bar. The show
// page sets webURL and presents it modally (inside a navigation controller); the cancel button
// dismisses it.
//
//     auto report = std::make_shared<ReportProblemViewController_iPhone>();
//     report->setWebURL(address);
//
// When its view loads, the process's web state is wiped (WebPages::clearWebState) before the page
// loads. The spinner turns from the start of each load to its end; a page that fails to load is
// told with the application's network-error alert (WebPages::loadFailed). Its nib
// "ReportProblemViewController_iPhone" makes it the web view's delegate.
//
// Main-thread objects.
#pragma once

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/WebView.h"
#include "platform/uikit/WebViewDelegate.h"

#include <memory>
#include <string>

class ReportProblemViewController_iPhone
    : public Foundation::Named<ReportProblemViewController_iPhone, "ReportProblemViewController_iPhone",
                               UIKit::ViewController>,
      public UIKit::WebViewDelegate {
public:
    static constexpr const char* CancelButtonImage = "Popup_CancelButton_iPad";

    ~ReportProblemViewController_iPhone() override;

    // The address to load when the view loads.
    const std::string& webURL() const { return m_webURL; }
    void setWebURL(std::string url) { m_webURL = std::move(url); }
    std::shared_ptr<UIKit::ActivityIndicatorView> indicatorView() const { return m_indicatorView.lock(); }
    void setIndicatorView(std::weak_ptr<UIKit::ActivityIndicatorView> view)
    {
        m_indicatorView = std::move(view);
    }
    std::shared_ptr<UIKit::WebView> mainWebView() const { return m_mainWebView.lock(); }
    void setMainWebView(std::weak_ptr<UIKit::WebView> view) { m_mainWebView = std::move(view); }

    void viewDidLoad() override;
    // Loads the address into the web view.
    void loadWebProblemAddress(const std::string& url);
    // The cancel button: dismisses the modal presentation, animated.
    void leftBarButtonClicked();

    void webViewDidStartLoad(UIKit::WebView& webView) override;
    void webViewDidFinishLoad(UIKit::WebView& webView) override;
    // A page that cannot be had stops the spinner and is told with the network-error alert.
    void webViewDidFailLoadWithError(UIKit::WebView& webView, const Foundation::ErrorPtr& error) override;

private:
    std::string m_webURL;
    std::weak_ptr<UIKit::ActivityIndicatorView> m_indicatorView;
    std::weak_ptr<UIKit::WebView> m_mainWebView;
};
