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

std::optional<std::string> CdAdViewController::getRequestUrl() const
{
    return std::nullopt;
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
