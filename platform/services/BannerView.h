// The platform's ad banner ("ADBannerView"): a view that loads the network's ads by itself and
// tells its delegate how that went. A standard banner spans the width of the screen (on the
// phone 320 x 50 upright and 480 x 32 on its side, on the tablet 768 x 66 and 1024 x 66); a
// medium rectangle is 300 x 250. sizeThatFits answers these for the current device and
// status-bar orientation; the owner sets the frame.
//
// A new banner loads on a later turn of the main loop (its owner sets the delegate first), and
// again each time the network refreshes it: every RefreshInterval seconds while the banner is in
// a window, or at once with refresh. Each load fails with the network's "inventory
// unavailable" error unless the network delivers test ads (AdNetwork.h), when it shows the
// plain test ad and tells bannerViewDidLoadAd. A tap on that ad asks
// bannerViewActionShouldBegin (allowed unless the delegate says no; the action never leaves
// the application) and presents the action full screen; when the user closes it the delegate
// hears bannerViewActionDidFinish.
//
//     auto banner = Foundation::Object::create<iAd::BannerView>(iAd::AdType::MediumRectangle);
//     banner->setDelegate(self);
//     root->addSubview(banner);
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Timer.h"
#include "platform/services/detail/TestAd.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/View.h"

#include <memory>

namespace iAd {

enum class AdType : int { Banner = 0, MediumRectangle = 1 };

class BannerView;

class BannerViewDelegate {
public:
    virtual ~BannerViewDelegate() = default;
    virtual void bannerViewDidLoadAd(const std::shared_ptr<BannerView>& banner) {}
    virtual void bannerViewDidFailToReceiveAdWithError(const std::shared_ptr<BannerView>& banner,
                                                       const Foundation::ErrorPtr& error)
    {
    }
    // Not implemented: the action begins.
    virtual bool bannerViewActionShouldBegin(const std::shared_ptr<BannerView>& banner,
                                             bool willLeaveApplication)
    {
        return true;
    }
    virtual void bannerViewActionDidFinish(const std::shared_ptr<BannerView>& banner) {}
};

class BannerView : public Foundation::Named<BannerView, "ADBannerView", UIKit::View> {
public:
    // How often the network refreshes a banner that is in a window.
    static constexpr double RefreshInterval = 30;

    // initWithAdType: (plain init makes a standard banner).
    explicit BannerView(AdType adType = AdType::Banner);
    ~BannerView() override;

    AdType adType() const { return m_adType; }
    std::shared_ptr<BannerViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<BannerViewDelegate> delegate) { m_delegate = std::move(delegate); }

    bool isBannerLoaded() const { return m_loaded; }
    bool isBannerViewActionInProgress() const { return m_action.inProgress(); }

    // What the network's periodic refresh does: loads again with what the network now delivers
    // (on a later turn of the main loop).
    void refresh();

    CoreGraphics::Size sizeThatFits(CoreGraphics::Size size) const override;
    void describe(Foundation::Dictionary& facts) const override;

protected:
    void didCreate() override;

private:
    void load();
    void beginAction();

    AdType m_adType;
    std::weak_ptr<BannerViewDelegate> m_delegate;
    std::shared_ptr<UIKit::Button> m_ad;
    detail::AdAction m_action;
    std::shared_ptr<Foundation::Timer> m_refreshTimer;
    bool m_loaded = false;
};

} // namespace iAd
