#include "sdk/cadrelle/CadrelleAd.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Screen.h"
#include "sdk/cadrelle/CdAdViewController.h"
#include "sdk/cadrelle/CdUtils.h"

#include <algorithm>

namespace {

bool isLandscape(UIKit::InterfaceOrientation orientation)
{
    return orientation == UIKit::InterfaceOrientationLandscapeRight ||
           orientation == UIKit::InterfaceOrientationLandscapeLeft;
}

// A required size under `key` passes when its text is a number above 0.
bool validSize(const Foundation::Dictionary& params, const char* key)
{
    const Foundation::Value* value = params.find(key);
    if (!value)
        return true;
    std::string text = value->stringValue();
    return CdUtils::isNumber(text) && Foundation::doubleValue(text) > 0;
}

CoreGraphics::Rect frameFor(CdAdType type)
{
    auto application = UIKit::Application::sharedApplication();
    CoreGraphics::Rect screen = UIKit::Screen::mainScreen()->bounds();
    if (type == CdAdTypeFullScreen)
        return screen;
    const bool tablet =
        UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
    const bool landscape = isLandscape(application->statusBarOrientation());
    double width =
        tablet ? (landscape ? 1024 : 768) : (landscape ? (screen.height() > 480 ? 568 : 480) : 320);
    double height = type == CdAdTypeRectangle ? 250 : (tablet ? 90 : 50);
    double y = 0;
    // From system 7 the application draws under the status bar. Its thickness is the frame's
    // shorter side: the frame is in screen coordinates, so a landscape bar's height is the
    // screen's length.
    if (CdUtils::iOSVersion() >= 7 && !(tablet && type == CdAdTypeBanner)) {
        CoreGraphics::Rect bar = application->statusBarFrame();
        y = 2 * std::min(bar.width(), bar.height());
    }
    return {0, y, width, height};
}

} // namespace

std::shared_ptr<CadrelleAd> CadrelleAd::initWithAppId(const std::string& appId, CdAdType type, int reload,
                                                      std::shared_ptr<Foundation::Dictionary> params)
{
    Foundation::checkMainThread();
    if (CdNetwork::internetConnection() == CdNetwork::NoConnection) {
        Foundation::logLine("CadrelleAd: No internet connection.");
        return nullptr;
    }
    if (appId.empty()) {
        Foundation::logLine("CadrelleAd: appId is nil or empty.");
        return nullptr;
    }
    if (type < CdAdTypeBanner || type > CdAdTypeRectangle) {
        Foundation::logLine("CadrelleAd: adType isn't valid.");
        return nullptr;
    }
    if (type == CdAdTypeRectangle && !params)
        params = std::make_shared<Foundation::Dictionary>();
    if (type != CdAdTypeText && params) {
        if (type == CdAdTypeRectangle)
            params->set(Key_RequiredAdWidth, "300");
        if (!validSize(*params, Key_RequiredAdWidth)) {
            Foundation::logLine("CadrelleAd: Key_RequiredAdWidth isn't valid.");
            return nullptr;
        }
        if (type == CdAdTypeRectangle)
            params->set(Key_RequiredAdHeight, "250");
        if (!validSize(*params, Key_RequiredAdHeight)) {
            Foundation::logLine("CadrelleAd: Key_RequiredAdHeight isn't valid.");
            return nullptr;
        }
    }

    auto ad = Foundation::Object::create<CadrelleAd>(frameFor(type));
    if (type == CdAdTypeFullScreen) {
        ad->setBackgroundColor(UIKit::Color::whiteColor());
        ad->setAutoresizingMask(
            UIKit::ViewAutoresizingFlexibleLeftMargin | UIKit::ViewAutoresizingFlexibleRightMargin |
            UIKit::ViewAutoresizingFlexibleTopMargin | UIKit::ViewAutoresizingFlexibleBottomMargin);
    } else {
        ad->setBackgroundColor(UIKit::Color::clearColor());
        ad->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth);
    }
    // The ad owns its controller; the controller reaches the ad weakly.
    ad->m_controller = Foundation::Object::create<CdAdViewController>();
    ad->m_controller->initWithAppId(appId, type, ad, reload, std::move(params));
    return ad;
}

bool CadrelleAd::DisplayAd(const std::string& appId, CdAdType type, const std::shared_ptr<UIKit::View>& root,
                           int reload, std::shared_ptr<Foundation::Dictionary> params,
                           std::weak_ptr<CadrelleAdDelegate> delegate)
{
    if (type != CdAdTypeFullScreen && !root) {
        Foundation::logLine("CadrelleAd: Root view is nil.");
        return false;
    }
    std::shared_ptr<CadrelleAd> ad = initWithAppId(appId, type, reload, std::move(params));
    if (!ad)
        return false;
    ad->setBackgroundColor(UIKit::Color::clearColor());
    ad->setDelegate(std::move(delegate));
    if (root)
        root->addSubview(ad);
    return true;
}

CadrelleAd::CadrelleAd(const CoreGraphics::Rect& frame) : Named(frame) {}

CadrelleAd::~CadrelleAd()
{
    m_delegate.reset();
}
