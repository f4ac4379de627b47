// A full-screen screen showing an ad web view with a close button: the interstitial's ad, a
// banner expanded to full screen (its web view moves here, a picture of it stays in its place,
// and goes back at dismissal), or a page or markup an ad opens as a web app. The page hears
// "onshow" once shown and loaded, "onhide" at dismissal, and "expanding"/"collapsed" around an
// expansion. The close button ("Close Advertisement") is 50 x 50 at the top right for an MRAID
// ad (following the width when the screen turns), else 32 x 32 at the top left. At dismissal a
// page that does not go back to its banner (the interstitial's, one an ad opened) ends for good
// (WebView::closePage) once it has heard "onhide".
//
//     auto screen = Foundation::Object::create<HVXWebAppViewController>();   // its own web view
//     screen->load(url);
//     screen->presentFromViewController(root);
//
// Main-thread object, made with create<T>.
#pragma once

#include "platform/foundation/URL.h"
#include "sdk/hvx/views/detail/HVXViewController.h"
#include "sdk/hvx/views/detail/HVXWebAppViewControllerPrivate.h"

#include <memory>
#include <optional>
#include <string>

class HVXInterstitial;
class HVXWebView;

class HVXWebAppViewController
    : public Foundation::Named<HVXWebAppViewController, "HVXWebAppViewController", HVXViewController> {
public:
    // initWithWebView:forInterstitial: (neither: a web view of its own, the view's size).
    explicit HVXWebAppViewController(std::shared_ptr<HVXWebView> webView = nullptr,
                                     std::weak_ptr<HVXInterstitial> interstitial = {});
    ~HVXWebAppViewController() override;

    // The companion ("vars").
    std::shared_ptr<HVXWebAppViewControllerPrivate> vars() const;
    const std::shared_ptr<HVXWebView>& webView() const;
    bool allowFileAccess() const;
    void setAllowFileAccess(bool allow);
    bool useCustomClose() const;
    void setUseCustomClose(bool use);

    // Nothing for no URL; at once with a web view, else kept for the first appearance.
    void load(const std::optional<Foundation::URL>& url);
    void loadHTML(const std::optional<std::string>& html, const std::optional<Foundation::URL>& baseURL);

    bool shouldDismissOnAppClose() override;
    void relinquishScreen() override;
    using HVXViewController::viewDidAppear;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void willRotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(UIKit::InterfaceOrientation fromInterfaceOrientation) override;

protected:
    void didCreate() override;

private:
    void makeCloseButton();
};
