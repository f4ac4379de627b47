// A full-screen ad, loaded ahead and shown once: loadRequest, then (when the delegate heard
// interstitialDidReceiveAd, isReady) presentFromRootViewController. A used interstitial
// refuses every later load and present with code 6. The idle plug-in makes one by class name
// ("HVXInterstitial") and sends loadRequest and presentFromRootViewController.
//
// The ad page's web actions cancel the loading interstitial only once it is shown: before that
// the page's own navigations (its first load among them) must not stop it.
//
// Main-thread object.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class HVXInAppPurchaseDelegate;
class HVXInterstitialDelegate;
class HVXRequest;
class HVXRequestPrivate;
class HVXSlot;

namespace UIKit {
class Image;
class ViewController;
class Window;
} // namespace UIKit

class HVXInterstitial : public Foundation::Named<HVXInterstitial, "HVXInterstitial"> {
public:
    static constexpr const char* NotReadyMessage = "Cannot present interstitial.  It is not ready.";
    static constexpr const char* ZeroTimeoutMessage = "Interstitial has zero timeout.  Not displaying.";
    // The application-open interstitial's time-out without the "applicationTimeout" default.
    static constexpr double DefaultApplicationTimeout = 5.0;

    // Made with Object::create (the slot and the full-screen controller are made in didCreate).
    HVXInterstitial();
    ~HVXInterstitial() override;

    void loadRequest(const std::shared_ptr<HVXRequest>& request);
    bool isReady() const;
    void presentFromRootViewController(const std::shared_ptr<UIKit::ViewController>& root);
    // The application-open interstitial: shown over the window as soon as it is ready, within
    // the time-out, with the image until then.
    void loadAndDisplayRequest(const std::shared_ptr<HVXRequest>& request,
                               const std::shared_ptr<UIKit::Window>& window,
                               const std::shared_ptr<UIKit::Image>& initialImage);
    void cancel();

    std::shared_ptr<HVXInterstitialDelegate> delegate() const;
    void setDelegate(std::weak_ptr<HVXInterstitialDelegate> delegate);
    std::shared_ptr<HVXInAppPurchaseDelegate> inAppPurchaseDelegate() const;
    void setInAppPurchaseDelegate(std::weak_ptr<HVXInAppPurchaseDelegate> delegate);
    const std::string& adUnitID() const;
    void setAdUnitID(const std::string& adUnitID);
    std::optional<std::string> adNetworkClassName() const;
    std::shared_ptr<HVXSlot> slot() const;
    bool hasBeenUsed() const { return m_hasBeenUsed; }
    bool isPresented() const { return m_isPresented; }
    const std::shared_ptr<HVXRequest>& request() const { return m_request; }
    // The last request as the slot serves it (nothing before a load).
    std::shared_ptr<HVXRequestPrivate> privateRequest() const;
    // The full-screen controller made at creation (an HVXWebAppViewController); nothing after
    // presentation.
    const std::shared_ptr<UIKit::ViewController>& viewController() const { return m_viewController; }

    // "didReceiveWebAction" of the interstitial's web view.
    void webAction(const Foundation::Notification& notification);
    // Fails the interstitial with the error: publisher log, state 7, cancelled, the delegates told.
    void sendInterstitialError(const Foundation::ErrorPtr& error);

protected:
    void didCreate() override;

private:
    bool m_hasBeenUsed = false;
    // Set by a presentation; web actions act only from then on.
    bool m_isPresented = false;
    std::shared_ptr<HVXRequest> m_request;
    std::shared_ptr<UIKit::ViewController> m_viewController;
    std::vector<Foundation::NotificationCenter::Observer> m_observers;
};
