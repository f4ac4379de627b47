// What the ad view asks of the controller that shows its takeover frame full screen: show
// another ad view's frame in the same controller (loadAd) and take the controller off the
// screen again (removeWindow). The ad view keeps at most one such controller for all ads
// (ZorvelAd::takeoverController); the expansion of an MRAID ad keeps its own.
#pragma once

#include <memory>

namespace UIKit {
class View;
}
class ZorvelAd;

class IZorvelAdViewController {
public:
    virtual ~IZorvelAdViewController() = default;

    virtual void loadAd(const std::shared_ptr<ZorvelAd>& ad) = 0;
    virtual void removeWindow() = 0;
    // The ad view, where the controller keeps it, and the view it shows of it.
    virtual std::shared_ptr<ZorvelAd> ad() const = 0;
    virtual std::shared_ptr<UIKit::View> adView() const = 0;
};
