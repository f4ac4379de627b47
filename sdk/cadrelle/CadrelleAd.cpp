#include "sdk/cadrelle/CadrelleAd.h"

#include "sdk/cadrelle/CdAdViewController.h"

std::shared_ptr<CadrelleAd> CadrelleAd::initWithAppId(const std::string& appId, CdAdType type, int reload,
                                                      std::shared_ptr<Foundation::Dictionary> params)
{
    return nullptr;
}

bool CadrelleAd::DisplayAd(const std::string& appId, CdAdType type, const std::shared_ptr<UIKit::View>& root,
                           int reload, std::shared_ptr<Foundation::Dictionary> params,
                           std::weak_ptr<CadrelleAdDelegate> delegate)
{
    return false;
}

CadrelleAd::CadrelleAd(const CoreGraphics::Rect& frame) : Named(frame) {}

CadrelleAd::~CadrelleAd() = default;
