// The full-screen container of an ad expanded in place: its view lies over the key window,
// holds the ad's web view and the kit's close button, and turns with the status bar and the
// device so the ad fills the screen as the user holds it and the close button stays in the top
// right corner. The ad view makes it on expand and drops it on close.
//
//     auto container = Foundation::Object::create<UIExpandedViewControler>();
//     container->view()->addSubview(webView);
//     window->addSubview(container->view());
//     container->setWebView(webView);
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ViewController.h"
#include "platform/webview/WebView.h"

#include <memory>
#include <vector>

class UIExpandedViewControler
    : public Foundation::Named<UIExpandedViewControler, "UIExpandedViewControler", UIKit::ViewController> {
public:
    // The tag of the kit's close button inside the container's view.
    static constexpr int CloseButtonTag = 3000;

    ~UIExpandedViewControler() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation) const override;
    void didRotate();
    void didChangeStatusBarOrientation();

    const std::shared_ptr<UIKit::WebView>& webView() const { return m_webView; }
    // Takes the new web view (flexible size), taking the previous one out of the view.
    void setWebView(std::shared_ptr<UIKit::WebView> webView);

private:
    std::shared_ptr<UIKit::WebView> m_webView;
    std::vector<Foundation::NotificationCenter::Observer> m_observers;
};
