// What the two modal full-screen controllers share (ZorvelAdMraidViewController,
// ZorvelAdViewController): presented from the ad's parent view controller over the whole
// screen, they show the ad's view filling theirs, hide the status bar while they are up (and
// show it again when they go if it was shown), and removeWindow dismisses them at once.
#pragma once

#include "platform/uikit/ViewController.h"
#include "sdk/zorvelads/takeover/IZorvelAdViewController.h"

#include <memory>

class ZorvelAdFrame;

class ZorvelAdModalController
    : public Foundation::Named<ZorvelAdModalController, "ZorvelAdModalController", UIKit::ViewController>,
      public IZorvelAdViewController {
public:
    // Shows the ad's view in place of the one shown before.
    void loadAd(const std::shared_ptr<ZorvelAd>& ad) override;
    // Dismissed, not animated, by the controller that presented it; nothing when none did.
    void removeWindow() override;
    // Never set by the controller's own operations.
    std::shared_ptr<ZorvelAd> ad() const override { return m_ad; }
    void setAd(const std::shared_ptr<ZorvelAd>& ad) { m_ad = ad; }
    std::shared_ptr<UIKit::View> adView() const override { return m_adView; }
    const std::shared_ptr<ZorvelAdFrame>& adFrame() const { return m_adFrame; }
    // The status bar's state before the controller appeared.
    bool isStatusBarHidden() const { return m_statusBarHidden; }

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    // initWithAd: full-screen layout, a view that follows its superview's size, then loadAd.
    void setUp(const std::shared_ptr<ZorvelAd>& ad);
    // Between taking the ad's view and adding it: the video controller turns it.
    virtual void adViewTaken() {}

private:
    std::shared_ptr<ZorvelAd> m_ad;
    std::shared_ptr<UIKit::View> m_adView;
    std::shared_ptr<ZorvelAdFrame> m_adFrame;
    bool m_statusBarHidden = false;
};
