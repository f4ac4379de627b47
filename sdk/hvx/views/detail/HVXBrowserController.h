// The in-app browser: a full-screen screen (HVXViewController) with a page (HVXBrowserWebView)
// and a black toolbar below it: Back, Forward, Reload (a spinner while a page loads), "View in
// Safari" (leaves the application with the current page) and Done (closes the browser). The
// Back and Forward images and the close image come from HVXIntrinsicImages. The page's gmsg
// messages are honoured by nobody here (its delegate has no handlers that act).
//
//     auto browser = Foundation::Object::create<HVXBrowserController>();
//     browser->load(url, referringURL);   // "Referer": the referring URL's host
//     browser->presentFromViewController(root);
//
// Its view, web view and toolbar are built at the first appearance; a URL given earlier waits
// for it. Closed, it ends its page for good (WebView::closePage). Main-thread object, made with
// create<T>.
#pragma once

#include "platform/foundation/URL.h"
#include "sdk/hvx/views/detail/HVXViewController.h"
#include "sdk/hvx/views/detail/HVXViewControllerPrivate.h"

#include <memory>
#include <optional>
#include <string>

namespace UIKit {
class ActivityIndicatorView;
class BarButtonItem;
class Image;
class Toolbar;
} // namespace UIKit
class HVXBrowserWebView;
class HVXWebViewDelegate;

class HVXBrowserControllerPrivate
    : public Foundation::Named<HVXBrowserControllerPrivate, "HVXBrowserControllerPrivate",
                               HVXViewControllerPrivate> {
public:
    ~HVXBrowserControllerPrivate() override;

    std::optional<Foundation::URL> m_urlToLoad;
    std::optional<Foundation::URL> m_referringURLToLoad;
    std::shared_ptr<HVXWebViewDelegate> m_webViewDelegate;
    std::shared_ptr<HVXBrowserWebView> m_webView;
    std::shared_ptr<UIKit::Toolbar> m_toolbar;
    std::shared_ptr<UIKit::BarButtonItem> m_flexibleSpaceButton, m_backButton, m_backButtonDisabled,
        m_forwardButton, m_forwardButtonDisabled, m_reloadButton, m_safariButton, m_doneButton,
        m_spinnerContainingButton;
    std::shared_ptr<UIKit::ActivityIndicatorView> m_spinner;
};

class HVXBrowserController
    : public Foundation::Named<HVXBrowserController, "HVXBrowserController", HVXViewController> {
public:
    HVXBrowserController();

    void load(const std::optional<Foundation::URL>& url,
              const std::optional<Foundation::URL>& referringURL = std::nullopt);
    void back();
    void forward();
    void stop();
    void reload();
    void openInSafari();
    // After every start, finish and failure of a load.
    void refreshToolbar();
    void createToolbarButtons();
    std::shared_ptr<UIKit::BarButtonItem> buttonWithImage(std::shared_ptr<UIKit::Image> image,
                                                          const std::string& name, double width, bool enabled,
                                                          std::function<void()> action);
    std::shared_ptr<HVXBrowserWebView> webView() const;
    std::shared_ptr<UIKit::Toolbar> toolbar() const;

    // Done: the browser goes, and the page it showed ends for good.
    void relinquishScreen() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didRotateFromInterfaceOrientation(UIKit::InterfaceOrientation fromInterfaceOrientation) override;

private:
    std::shared_ptr<HVXBrowserControllerPrivate> vars() const;
};
