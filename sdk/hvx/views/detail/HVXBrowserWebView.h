// The in-app browser's web view: it lies only in a browser controller (HVXBrowserController),
// so setViewController keeps a controller of that class and ignores any other.
//
// Main-thread object.
#pragma once

#include "sdk/hvx/bridge/HVXWebView.h"

class HVXBrowserWebView : public Foundation::Named<HVXBrowserWebView, "HVXBrowserWebView", HVXWebView> {
public:
    static constexpr const char* BrowserControllerClassName = "HVXBrowserController";

    explicit HVXBrowserWebView(const CoreGraphics::Rect& frame) : Named(frame) {}

    void setViewController(std::weak_ptr<UIKit::ViewController> controller) override;
    // The controller when it is a browser controller, else none.
    std::shared_ptr<UIKit::ViewController> hvxBrowserController() const;
};
