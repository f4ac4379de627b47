// The one view of the rich-media kit an application touches: made for a banner slot (or placed by
// DisplayAd) with the network's application id, the ad type, the reload interval and the
// targeting and sizing parameters. It checks them, gives itself a frame for the device,
// orientation and type, and hands everything to its controller, which fetches the ad and shows it
// inside this view, or in a window of its own for a full-screen ad.
//
//     Foundation::Dictionary params{{"6", "320"}, {"7", "50"}, {"10", "8"}};
//     auto ad = CadrelleAd::initWithAppId("ID", CdAdTypeBanner, 20, params);   // null: refused
//     ad->setDelegate(placement);
//     slot->addSubview(ad);
//
// The parameter keys are the decimal texts of the integer keys ("1" age ... "10" alignment) and
// "portal" and "server_domain". Dropping the view drops its controller, web views, timers,
// connections and observers with it; a full-screen ad keeps itself until it closes. The delegate
// is held weakly. Main-thread object.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/uikit/View.h"
#include "sdk/cadrelle/CadrelleAdDelegate.h"

#include <memory>
#include <optional>
#include <string>

class CdAdViewController;

using CdAdType = int32_t;
inline constexpr CdAdType CdAdTypeBanner = 1;
inline constexpr CdAdType CdAdTypeText = 2;
inline constexpr CdAdType CdAdTypeFullScreen = 3;
inline constexpr CdAdType CdAdTypeRectangle = 4;

// Parameter keys.
inline constexpr const char* Key_Age = "1";
inline constexpr const char* Key_Gender = "2";
inline constexpr const char* Key_Lg = "3";
inline constexpr const char* Key_Keywords = "4";
inline constexpr const char* Key_Location = "5";
inline constexpr const char* Key_RequiredAdWidth = "6";
inline constexpr const char* Key_RequiredAdHeight = "7";
inline constexpr const char* Key_OptionalAdWidth = "8";
inline constexpr const char* Key_OptionalAdHeight = "9";
inline constexpr const char* Key_Alignment = "10";

class CadrelleAd : public Foundation::Named<CadrelleAd, "CadrelleAd", UIKit::View> {
public:
    // initWithAppId:withType:withReload:withParams: the view, or null after one "CadrelleAd: "
    // line. The kit keeps (and for a rectangle writes into) the caller's parameters.
    static std::shared_ptr<CadrelleAd>
    initWithAppId(const std::string& appId, CdAdType type, int reload,
                  std::shared_ptr<Foundation::Dictionary> params = nullptr);
    // DisplayAd:withType:withRoot:withReload:withParams:withDelegate: true when an ad was made
    // (added to the root view when one is given; a full-screen ad needs none).
    static bool DisplayAd(const std::string& appId, CdAdType type, const std::shared_ptr<UIKit::View>& root,
                          int reload, std::shared_ptr<Foundation::Dictionary> params = nullptr,
                          std::weak_ptr<CadrelleAdDelegate> delegate = {});

    explicit CadrelleAd(const CoreGraphics::Rect& frame);
    ~CadrelleAd() override;

    std::shared_ptr<CadrelleAdDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<CadrelleAdDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<CdAdViewController>& controller() const { return m_controller; }

    // Sends the callback when there is a delegate (each has a default that does nothing).
    template <typename Callback> void tell(Callback callback)
    {
        if (auto delegate = m_delegate.lock())
            ((*delegate).*callback)();
    }

private:
    std::weak_ptr<CadrelleAdDelegate> m_delegate;
    std::shared_ptr<CdAdViewController> m_controller;
};
