// The controller's start step and its windows: the ad view in its slot or the full-screen window,
// the in-app browser, and giving the application's window back.
#include "sdk/cadrelle/CdAdViewController.h"

#include "sdk/cadrelle/CdAdView.h"

void CdAdViewController::initAd() {}

CoreGraphics::Float CdAdViewController::getStatusBarHeight() const
{
    return 0;
}

void CdAdViewController::initExpandedAdView(const Foundation::URL& url, bool withAdButton) {}

void CdAdViewController::closeExpandedAdView() {}

void CdAdViewController::closeFullScreen() {}

void CdAdViewController::returnInterstitialWindow() {}

void CdAdViewController::returnUnderlyingWindow() {}

void CdAdViewController::showBrowser(const Foundation::URL& url) {}

void CdAdViewController::cdBrowserViewDidFinish(CdBrowserView& browserView, bool dontRefresh) {}

bool CdAdViewController::shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation) const
{
    return true;
}

void CdAdViewController::loadView()
{
    UIKit::ViewController::loadView();
}

std::shared_ptr<CdAdView> CdAdViewController::adView() const
{
    return nullptr;
}
