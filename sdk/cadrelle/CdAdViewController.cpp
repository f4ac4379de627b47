#include "sdk/cadrelle/CdAdViewController.h"

#include "sdk/cadrelle/CdAdView.h"

CdAdViewController::CdAdViewController() = default;

CdAdViewController::~CdAdViewController() = default;

void CdAdViewController::initWithAppId(const std::string& appId, CdAdType type,
                                       const std::shared_ptr<CadrelleAd>& root, int reload,
                                       std::shared_ptr<Foundation::Dictionary> params)
{
}

void CdAdViewController::cpdRequest(bool startAd) {}

void CdAdViewController::initAd() {}

std::optional<std::string> CdAdViewController::getRequestUrl() const
{
    return std::nullopt;
}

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

void CdAdViewController::didReceiveResponse(const Foundation::URLConnectionPtr& connection,
                                            const Foundation::URLResponsePtr& response)
{
}

void CdAdViewController::didReceiveData(const Foundation::URLConnectionPtr& connection,
                                        const Foundation::Data& data)
{
}

void CdAdViewController::didFinishLoading(const Foundation::URLConnectionPtr& connection) {}

void CdAdViewController::didFailWithError(const Foundation::URLConnectionPtr& connection,
                                          const Foundation::ErrorPtr& error)
{
}

void CdAdViewController::openPasteboards() {}

void CdAdViewController::buildBaseUrl(const std::shared_ptr<Foundation::Dictionary>& params) {}

void CdAdViewController::handshakeFailed() {}
