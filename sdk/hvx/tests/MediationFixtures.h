// Test doubles for the mediation waterfall: an adapter class the tests register by name whose
// behaviour comes from its entry's credentials ("act": "deliver", "nofill", "fail", or nothing
// to stay silent), and a delegate that records what reaches the slot side and keeps real
// slot statistics for the adapter timing.
#pragma once

#include "sdk/hvx/HVXRequestError.h"
#include "sdk/hvx/mediation/HVXMAdNetworkConnector.h"
#include "sdk/hvx/mediation/detail/HVXMAdNetworkAdapter.h"
#include "sdk/hvx/mediation/detail/HVXMDelegate.h"
#include "sdk/hvx/requests/HVXAdType.h"
#include "sdk/hvx/statistics/HVXSlotStatistics.h"

#include "platform/foundation/Thread.h"
#include "platform/runtime/Class.h"
#include "platform/uikit/View.h"

#include <memory>
#include <string>
#include <vector>

namespace MediationFixtures {

class ScriptedAdapter : public Foundation::Named<ScriptedAdapter, "ScriptedAdapter">,
                        public HVXMAdNetworkAdapter {
public:
    static std::vector<std::weak_ptr<ScriptedAdapter>>& made()
    {
        static std::vector<std::weak_ptr<ScriptedAdapter>> s_made;
        return s_made;
    }
    static std::shared_ptr<ScriptedAdapter> last() { return made().empty() ? nullptr : made().back().lock(); }

    void initWithHVXMAdNetworkConnector(const std::shared_ptr<HVXMAdNetworkConnector>& connector) override
    {
        m_connector = connector;
        made().push_back(self<ScriptedAdapter>());
    }
    void getBannerWithSize(HVXAdSize size) override
    {
        askedSize = size;
        act(false);
    }
    void getInterstitial() override { act(true); }
    void stopBeingDelegate() override { ++stopped; }
    bool isBannerAnimationOK(int) override { return true; }
    void presentInterstitialFromRootViewController(const std::shared_ptr<UIKit::ViewController>&) override
    {
        ++presented;
        if (auto connector = m_connector.lock())
            connector->adapterWillPresentInterstitial(*this);
    }
    std::string adapterVersion() const override { return "test"; }
    std::optional<std::string> networkExtrasClass() const override { return std::nullopt; }

    std::shared_ptr<HVXMAdNetworkConnector> connector() const { return m_connector.lock(); }
    std::shared_ptr<UIKit::View> view = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, 320, 50});
    std::shared_ptr<Foundation::Object> interstitialObject = std::make_shared<Foundation::Object>();
    std::optional<HVXAdSize> askedSize;
    int stopped = 0;
    int presented = 0;

    void deliver()
    {
        if (auto connector = m_connector.lock())
            connector->adapterDidReceiveAdView(*this, view);
    }
    void fail(const Foundation::ErrorPtr& error)
    {
        if (auto connector = m_connector.lock())
            connector->adapterDidFailAd(*this, error);
    }

private:
    void act(bool interstitial)
    {
        auto connector = m_connector.lock();
        std::string what = connector ? connector->credentials()["act"].stringValue() : "";
        if (what == "deliver") {
            if (interstitial)
                connector->adapterDidReceiveInterstitial(*this, interstitialObject);
            else
                connector->adapterDidReceiveAdView(*this, view);
        } else if (what == "nofill" || what == "fail") {
            auto error = what == "nofill"
                             ? Foundation::ErrorPtr(HVXRequestError::errorWithCode(kHVXErrorNoFill))
                             : Foundation::Error::withDescription("other.network", 1, "broken");
            if (interstitial)
                connector->adapterDidFailInterstitial(*this, error);
            else
                connector->adapterDidFailAd(*this, error);
        }
    }

    std::weak_ptr<HVXMAdNetworkConnector> m_connector;
};

inline void registerScriptedAdapter()
{
    Runtime::registerClass<ScriptedAdapter>({.protocols = {HVXMAdNetworkAdapter::ProtocolName},
                                             .selectors = HVXMAdNetworkAdapter::adapterSelectors(),
                                             .factory = Runtime::factoryOf<ScriptedAdapter>()});
}

class RecordingDelegate : public HVXMDelegate {
public:
    RecordingDelegate() { stats->setIdentifier("mediation-test-unit"); }

    std::vector<std::string> events;
    std::vector<bool> onMainThread;
    std::shared_ptr<UIKit::View> receivedView;
    Foundation::ErrorPtr lastError;
    std::shared_ptr<HVXSlotStatistics> stats = std::make_shared<HVXSlotStatistics>();
    bool testMode = false;
    std::shared_ptr<HVXLocation> location;

    std::shared_ptr<UIKit::ViewController> viewControllerForPresentingModalView() override { return nullptr; }
    void hvxmDidReceiveAd(const std::shared_ptr<UIKit::View>& view) override
    {
        receivedView = view;
        record("didReceiveAd");
    }
    void hvxmDidReceiveInterstitial(const std::shared_ptr<Foundation::Object>&) override
    {
        record("didReceiveInterstitial");
    }
    void hvxmDidFailToReceiveAdWithError(const Foundation::ErrorPtr& error) override
    {
        lastError = error;
        record("didFail " + std::to_string(error->code()));
    }
    void hvxmBannerAdRefreshFailedWithError(const Foundation::ErrorPtr& error) override
    {
        lastError = error;
        record("refreshFailed " + std::to_string(error->code()));
    }
    void hvxmWillPresentFullScreenModal() override { record("willPresentFullScreenModal"); }
    void hvxmWillDismissFullScreenModal() override { record("willDismissFullScreenModal"); }
    void hvxmDidDismissFullScreenModal() override { record("didDismissFullScreenModal"); }
    void hvxmWillPresentInterstitial() override { record("willPresentInterstitial"); }
    void hvxmWillDismissInterstitial() override { record("willDismissInterstitial"); }
    void hvxmDidDismissInterstitial() override { record("didDismissInterstitial"); }
    void hvxmWillLeaveApplication() override { record("willLeaveApplication"); }
    bool hvxmTestMode() override { return testMode; }
    int32_t userGender() override { return 2; }
    std::optional<Foundation::Date> userBirthday() override { return std::nullopt; }
    std::shared_ptr<HVXLocation> userLocation() override { return location; }
    std::shared_ptr<std::vector<std::string>> userKeywords() override { return nullptr; }
    std::optional<bool> childDirectedTreatment() override { return std::nullopt; }
    std::shared_ptr<HVXAdNetworkExtras> networkExtrasFor(const std::string&) override { return nullptr; }
    void startTimingAdapter() override { stats->startTimingAdapter(); }
    void resetTimingAdapters() override { stats->resetTimingAdapters(); }
    void endTimingAdapterWithExitCode(int32_t exitCode) override
    {
        exitCodes.push_back(exitCode);
        stats->endTimingAdapterWithExitCode(exitCode);
    }
    std::optional<std::string> adapterDurationsParameter() override
    {
        return stats->adapterDurationsParameter();
    }
    std::optional<std::string> adapterExitCodesParameter() override
    {
        return stats->adapterExitCodesParameter();
    }

    std::vector<int32_t> exitCodes;

private:
    void record(std::string event)
    {
        events.push_back(std::move(event));
        onMainThread.push_back(Foundation::Thread::isMainThread());
    }
};

} // namespace MediationFixtures
