// The view that shows the ad of one space, as the ad manager and the event and action engine
// see it: its units (the active one and every unit it shows together), its space and parent
// view, the flags the manager and the actions read (notificationFlag, displayWhenReady,
// readyForDisplay, adRendered, the script's and the components' loading), its frame life as
// the manager drives it (prepare, ready, render, refresh eligibility, removal) and the
// operations actions ask of it (frames, expand and collapse, the native browser, the store
// sheet, the alert, appended units). The operations are virtual with bodies that do what an ad
// that cannot yet draw does: the drawn view overrides them; tests override them with a double.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/network/URLRequest.h"
#include "platform/uikit/View.h"
#include "sdk/zorvelads/ZorvelActionDelegate.h"
#include "sdk/zorvelads/ZorvelAdUnit.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace UIKit {
class ViewController;
}
class IZorvelAdViewController;

class ZorvelAd : public Foundation::Named<ZorvelAd, "ZorvelAd", UIKit::View>, public ZorvelActionDelegate {
public:
    // A new ad for the space shown in the container (mode -1 until the manager sets one).
    static std::shared_ptr<ZorvelAd> initWithViewContainer(const std::shared_ptr<UIKit::View>& container,
                                                           const std::string& space);
    // The ad type of a frame: 1 web, 4 video, 6 network inline; 2, 3, 7 as takeovers; 4 or 5
    // for other bindings.
    static int32_t getAdType(const std::shared_ptr<ZorvelAdFrame>& frame);

    // The space's name and the view the ad is shown in.
    const std::string& adSpace() const { return m_adSpace; }
    void setAdSpace(std::string space) { m_adSpace = std::move(space); }
    std::shared_ptr<UIKit::View> parentView() const { return m_parentView.lock(); }
    void setParentView(const std::shared_ptr<UIKit::View>& view) { m_parentView = view; }
    // Where a display operation shows the ad: a view, or over a view controller (its view until
    // the drawn ad presents modally).
    virtual void updateViewContainer(const std::shared_ptr<UIKit::View>& view)
    {
        m_parentViewController.reset();
        setParentView(view);
    }
    virtual void updateViewContainer(const std::shared_ptr<UIKit::ViewController>& viewController);

    // Units: every unit added, in order, and the one showing.
    const std::vector<std::shared_ptr<ZorvelAdUnit>>& allAdUnitsList() const { return m_adUnits; }
    // Appends the unit (nothing for none); the first unit added becomes the active one.
    void addAdUnit(const std::shared_ptr<ZorvelAdUnit>& unit);
    const std::shared_ptr<ZorvelAdUnit>& activeAdUnit() const { return m_activeAdUnit; }
    void setActiveAdUnit(std::shared_ptr<ZorvelAdUnit> unit) { m_activeAdUnit = std::move(unit); }
    // Whether the GUID is the ad-log GUID of the current frame of any of its units.
    bool isGuidActive(const std::optional<std::string>& guid) const;

    int32_t notificationFlag() const { return m_notificationFlag; }
    void setNotificationFlag(int32_t flag) { m_notificationFlag = flag; }
    bool displayWhenReady() const { return m_displayWhenReady; }
    void setDisplayWhenReady(bool display) { m_displayWhenReady = display; }
    bool readyForDisplay() const { return m_readyForDisplay; }
    void setReadyForDisplay(bool ready) { m_readyForDisplay = ready; }
    bool adRendered() const { return m_adRendered; }
    void setAdRendered(bool rendered) { m_adRendered = rendered; }
    bool mraidAdLoaded() const { return m_mraidAdLoaded; }
    void setMraidAdLoaded(bool loaded) { m_mraidAdLoaded = loaded; }
    bool isLoadingAdComponents() const { return m_isLoadingAdComponents; }
    void setIsLoadingAdComponents(bool loading) { m_isLoadingAdComponents = loading; }

    // Frame life as the manager drives it. Preparing starts the first frame; a prepared ad
    // tells the manager it is ready (notifyReadyForDisplay); rendering shows it. A takeover or
    // an ad of an inactive application cannot be refreshed. Removal closes the frame once and,
    // unless the mode is 3 (an ad replaced in its space), tells the delegate of the dismissal.
    virtual bool prepareAdForDisplay(Foundation::ErrorPtr* error);
    virtual void notifyReadyForDisplay();
    virtual void renderView() { setAdRendered(true); }
    virtual bool canBeRefreshed();
    virtual void removeAd();
    // Whether the active unit's current frame is a full-screen takeover.
    bool activeFrameTakeover() const;

    // What actions ask of the view.
    // A system alert with an empty title, the message and the two buttons; the ad keeps it and
    // answers its buttons with "userConfirmed" (first) and "userCanceled" (second).
    virtual void showAlert(const std::string& message, const std::string& cancelButtonTitle,
                           const std::string& confirmButtonTitle);
    virtual bool openUrlInNativeBrowser(const std::string& url);
    virtual void loadAdFrameWithDelay(int32_t delay, const std::string& frameOffset);
    virtual void resumeFrame() {}
    virtual bool loadAdFrame(const std::shared_ptr<ZorvelAdFrame>& frame, Foundation::ErrorPtr* error);
    // Units taken from the cache and added to this ad for an offer wall; none when too few.
    virtual std::vector<std::shared_ptr<ZorvelAdUnit>> appendAdUnits(int32_t minimum, int32_t maximum);
    virtual void processExpandAction(const Foundation::Dictionary& params) { (void)params; }
    virtual void processCollapseAction() {}
    virtual void windowOnLoadCalledAction() {}
    virtual void openSKAppstore(int64_t appId) { (void)appId; }

private:
    std::string m_adSpace;
    std::weak_ptr<UIKit::View> m_parentView;
    std::vector<std::shared_ptr<ZorvelAdUnit>> m_adUnits;
    std::shared_ptr<ZorvelAdUnit> m_activeAdUnit;
    int32_t m_notificationFlag = -1;
    bool m_displayWhenReady = false;
    bool m_readyForDisplay = false;
    bool m_adRendered = false;
    bool m_mraidAdLoaded = false;
    bool m_isLoadingAdComponents = false;

public:
    // The click-through browser, one for all ads (ZorvelAdExternalViewController). A store or
    // application address (detail/StoreLinks.h) leaves for the system through
    // openUrlInNativeBrowser; the browser hands such links to the ad.
    virtual bool openAppStoreUrl(const std::string& url);
    // Shows the request in the browser, made on the first click-through and reused afterwards.
    virtual void openUrlInExternalWebView(const Foundation::URLRequestPtr& request);
    // The browser's window goes and the browser is let go; nothing when there is none.
    static void removeExtAdWindow();
    // A full-screen view over the ad closed: the browser goes and the ad hears "adWillClose".
    void externalAdDidClose() override;

    // Full-screen takeovers: one controller for all ads shows the takeover frame now on screen
    // (takeover/: presented modally from the parent view controller, ZorvelAdMraidViewController
    // for pages with their own MRAID script, ZorvelAdViewController otherwise; without a parent
    // view controller the window-based ones, which put the ad into a window of their own).
public:
    // The container given as a view controller (its view is the parent view).
    std::shared_ptr<UIKit::ViewController> parentViewController() const
    {
        return m_parentViewController.lock();
    }
    static std::shared_ptr<IZorvelAdViewController> takeoverController();
    static void setTakeoverController(std::shared_ptr<IZorvelAdViewController> controller);
    // The takeover controller takes itself off the screen and is let go; nothing when there is
    // none, so twice is harmless.
    static void removeWindow();
    // Shows this ad's takeover frame: in the takeover controller when one is up, otherwise in a
    // new one, chosen as above; a video takeover always goes into a window of its own.
    void showTakeover();
    // The browser's and the takeover's windows go.
    virtual void removeTakeoverWindows();

private:
    std::weak_ptr<UIKit::ViewController> m_parentViewController;
};
