// The gmsg messages that open something, handed to the web view delegate's opener: "click"
// (counts the click URL "u" in the slot statistics and pings what they return; nothing opens)
// and "open", whose "a" names what to open (sub-router): "in_app_store", "in_app_purchase",
// "browser", "video", "webapp", "expand", "call", "app"; an absent or unknown "a" opens "u" as
// an application URL. "o" gives the orientations ("p" portrait, "l" landscape, else any),
// "custom_close" = "1" a page-drawn close button.
//
// Both act only on a touch of the ad, once per touch: "click" takes the sending web view's
// transient activation (UIKit::WebView) before it counts and pings, and every opening of "open"
// takes it in the opener (HVXOpener). A page that was not touched, or asks again, opens and pings
// nothing; the refusal is logged once per page. A page must not send the user anywhere, nor
// claim a click, on its own.
//
// Main-thread object.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/URL.h"
#include "sdk/hvx/bridge/HVXGMSGHandler.h"
#include "sdk/hvx/views/HVXOpenerInterface.h"

#include <cstdint>
#include <memory>
#include <optional>

class HVXOpenerGMSGHandler
    : public Foundation::Named<HVXOpenerGMSGHandler, "HVXOpenerGMSGHandler", HVXGMSGHandler> {
public:
    explicit HVXOpenerGMSGHandler(std::shared_ptr<HVXOpenerInterface> opener);

    const std::shared_ptr<HVXOpenerInterface>& hvxOpener() const { return m_opener; }
    const std::shared_ptr<HVXActionRouter>& subParamActionRouter() const { return m_subParamActionRouter; }

    // URL from "u"; none when absent or not a URL.
    static std::optional<Foundation::URL> urlFromParams(const Foundation::Dictionary& params);
    // "p" 2 portrait, "l" 3 landscape, anything else (or none) 1 any.
    static int32_t orientationFromParams(const Foundation::Dictionary& params);
    // "custom_close" is "1".
    static bool shouldUseCustomClose(const Foundation::Dictionary& params);

    void didReceiveClickNotification(const HVXGMSGArguments& arguments);
    void didReceiveOpenNotification(const HVXGMSGArguments& arguments);
    void actionOpenInAppStore(const HVXGMSGArguments& arguments);
    void actionOpenInAppPurchase(const HVXGMSGArguments& arguments);
    void actionOpenBrowser(const HVXGMSGArguments& arguments);
    void actionOpenWebApp(const HVXGMSGArguments& arguments);
    void actionExpand(const HVXGMSGArguments& arguments);
    void actionOpenApp(const HVXGMSGArguments& arguments);

protected:
    void didCreate() override;

private:
    std::shared_ptr<HVXOpenerInterface> m_opener;
    std::shared_ptr<HVXActionRouter> m_subParamActionRouter;
};
