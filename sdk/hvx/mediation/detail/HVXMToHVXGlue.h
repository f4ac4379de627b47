// Connects a slot to its mediation waterfall: it reads a mediation response into a
// configuration, checks it against the type the slot requests, starts the waterfall, and
// carries the waterfall's outcomes and full-screen events back to the slot (its view, state
// and delegate manager), answering the waterfall's questions from the slot's request and
// statistics. One glue per slot, made by the slot through HVXMediationGlue::make.
//
// A slot cancels its glue on an ad-type change and an interstitial's cancel; the next
// response attaches the glue again and starts the waterfall afresh, so such a slot mediates
// again instead of waiting for ever on a waterfall nobody hears.
#pragma once

#include "platform/foundation/Object.h"
#include "sdk/hvx/mediation/HVXMediationGlue.h"
#include "sdk/hvx/mediation/detail/HVXMDelegate.h"

#include <memory>

class HVXMAdManager;
class HVXMConfig;
class HVXSlot;

class HVXMToHVXGlue : public Foundation::Named<HVXMToHVXGlue, "HVXMToHVXGlue">,
                      public HVXMediationGlue,
                      public HVXMDelegate {
public:
    HVXMToHVXGlue();
    ~HVXMToHVXGlue() override;

    std::shared_ptr<HVXSlot> slot() const { return m_slot.lock(); }
    void setSlot(std::weak_ptr<HVXSlot> slot) { m_slot = std::move(slot); }
    const std::shared_ptr<HVXMAdManager>& mediationManager() const { return m_mediationManager; }
    const std::shared_ptr<HVXMConfig>& mediationConfig() const { return m_mediationConfig; }

    // HVXMediationGlue.
    Answer requestAdWithType(const std::shared_ptr<HVXAdType>& type,
                             const std::optional<Foundation::Dictionary>& configDict,
                             const std::string& adUnitID) override;
    bool changeAdTypeTo(const std::shared_ptr<HVXAdType>& type) override;
    void cancel() override;
    void
    presentInterstitialFromRootViewController(const std::shared_ptr<UIKit::ViewController>& root) override;
    std::shared_ptr<Foundation::Object> mediatedInterstitial() const override
    {
        return m_mediatedInterstitial.lock();
    }
    std::optional<std::string> receivedAdapterClassName() const override;

    // Stores the configuration and, when it suits the requested type, starts the waterfall;
    // otherwise answers the mismatch's error.
    Foundation::ErrorPtr requestAdWithType(const std::shared_ptr<HVXAdType>& requested,
                                           const std::shared_ptr<HVXMConfig>& config);
    // Nothing when the types agree (a banner size mismatch only logs its warning).
    Foundation::ErrorPtr
    hasConsistentMediationConfigForAdType(const std::shared_ptr<HVXAdType>& requested) const;

    // HVXMDelegate.
    std::shared_ptr<UIKit::ViewController> viewControllerForPresentingModalView() override;
    void hvxmDidReceiveAd(const std::shared_ptr<UIKit::View>& view) override;
    void hvxmDidReceiveInterstitial(const std::shared_ptr<Foundation::Object>& interstitial) override;
    void hvxmDidFailToReceiveAdWithError(const Foundation::ErrorPtr& error) override;
    void hvxmBannerAdRefreshFailedWithError(const Foundation::ErrorPtr& error) override;
    void hvxmWillPresentFullScreenModal() override;
    void hvxmWillDismissFullScreenModal() override;
    void hvxmDidDismissFullScreenModal() override;
    void hvxmWillPresentInterstitial() override;
    void hvxmWillDismissInterstitial() override;
    void hvxmDidDismissInterstitial() override;
    void hvxmWillLeaveApplication() override;
    bool hvxmTestMode() override;
    int32_t userGender() override;
    std::optional<Foundation::Date> userBirthday() override;
    std::shared_ptr<HVXLocation> userLocation() override;
    std::shared_ptr<std::vector<std::string>> userKeywords() override;
    std::optional<bool> childDirectedTreatment() override;
    std::shared_ptr<HVXAdNetworkExtras> networkExtrasFor(const std::string& className) override;
    void startTimingAdapter() override;
    void resetTimingAdapters() override;
    void endTimingAdapterWithExitCode(int32_t exitCode) override;
    std::optional<std::string> adapterDurationsParameter() override;
    std::optional<std::string> adapterExitCodesParameter() override;

    // Installs the glue's maker for every slot.
    static void install();

protected:
    void didCreate() override;

private:
    std::weak_ptr<HVXSlot> m_slot;
    std::shared_ptr<HVXMAdManager> m_mediationManager;
    std::shared_ptr<HVXMConfig> m_mediationConfig;
    std::weak_ptr<Foundation::Object> m_mediatedInterstitial;
    // Set by cancel: the manager has no delegate and may still think a network is asked.
    bool m_cancelled = false;
};
