#include "sdk/hvx/mediation/detail/HVXMToHVXGlue.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "sdk/hvx/HVXRequestError.h"
#include "sdk/hvx/mediation/HVXMAdManager.h"
#include "sdk/hvx/mediation/HVXMAdNetworkConnector.h"
#include "sdk/hvx/mediation/HVXMConfig.h"
#include "sdk/hvx/mediation/detail/HVXMAdNetworkConfig.h"
#include "sdk/hvx/requests/HVXAdType.h"
#include "sdk/hvx/requests/HVXRequestPrivate.h"
#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/statistics/HVXSlotStatistics.h"
#include "sdk/hvx/support/HVXDelegateManager.h"
#include "sdk/hvx/support/HVXMacros.h"

namespace {

constexpr const char* WillPresentFullScreen = "kAdModalViewControllerWillPresentFullScreen";
constexpr const char* DidDismissFullScreen = "kAdModalViewControllerDidDismissFullScreen";

} // namespace

HVXMToHVXGlue::HVXMToHVXGlue() : m_mediationManager(std::make_shared<HVXMAdManager>()) {}

void HVXMToHVXGlue::didCreate()
{
    Named::didCreate();
    m_mediationManager->setDelegate(self<HVXMToHVXGlue>());
}

HVXMToHVXGlue::~HVXMToHVXGlue()
{
    m_mediationManager->setDelegate({});
    m_mediationManager->cancelPendingActions();
}

void HVXMToHVXGlue::install()
{
    HVXMediationGlue::setFactory(
        [](const std::shared_ptr<HVXSlot>& slot) -> std::shared_ptr<HVXMediationGlue> {
            auto glue = Foundation::Object::create<HVXMToHVXGlue>();
            glue->setSlot(slot);
            return glue;
        });
}

HVXMediationGlue::Answer
HVXMToHVXGlue::requestAdWithType(const std::shared_ptr<HVXAdType>& type,
                                 const std::optional<Foundation::Dictionary>& configDict,
                                 const std::string& adUnitID)
{
    if (!configDict)
        return {HVXRequestError::errorWithCode(kHVXErrorMediationDataError), 0};
    Foundation::ErrorPtr error;
    auto config = HVXMConfig::create(adUnitID, *configDict, &error);
    if (!config)
        return {error ? error : HVXRequestError::errorWithCode(kHVXErrorMediationDataError), 0};
    if (type && (!config->adType() || !config->adType()->isValid())) {
        HVXMacros::pubLog(Foundation::format(
            "Warning: mediated ad type is unknown or invalid. Resetting type to %@.", type->description()));
        config->setAdType(type);
    }
    return {requestAdWithType(type, config), config->refreshInterval()};
}

Foundation::ErrorPtr HVXMToHVXGlue::requestAdWithType(const std::shared_ptr<HVXAdType>& requested,
                                                      const std::shared_ptr<HVXMConfig>& config)
{
    m_mediationConfig = config;
    if (auto error = hasConsistentMediationConfigForAdType(requested))
        return error;
    if (m_cancelled) {
        // A cancelled glue is no longer the manager's delegate and the manager may still
        // believe a network is being asked: attach again and start from a clean state.
        m_cancelled = false;
        m_mediationManager->setDelegate(self<HVXMToHVXGlue>());
        m_mediationManager->reset();
    }
    m_mediationManager->mediateForAdType(requested, config);
    return nullptr;
}

Foundation::ErrorPtr
HVXMToHVXGlue::hasConsistentMediationConfigForAdType(const std::shared_ptr<HVXAdType>& requested) const
{
    if (!requested)
        return HVXRequestError::errorWithCode(
            kHVXErrorInvalidRequest,
            Foundation::format("Invalid requested HVXAdType: %@.", Foundation::Value()));
    auto configured = m_mediationConfig ? m_mediationConfig->adType() : nullptr;
    if (!configured)
        return HVXRequestError::errorWithCode(
            kHVXErrorMediationDataError,
            Foundation::format("Invalid mediation configuration HVXAdType: %@.", Foundation::Value()));
    if (requested->isInterstitial() && configured->isInterstitial())
        return nullptr;
    if (requested->isInterstitial())
        return HVXRequestError::errorWithCode(
            kHVXErrorMediationInvalidAdSize,
            Foundation::format("Unable to request an interstitial when mediation configuration was for %@.",
                               stringFromHVXAdSize(configured->adSize())));
    if (configured->isInterstitial())
        return HVXRequestError::errorWithCode(
            kHVXErrorMediationInvalidAdSize,
            Foundation::format("Unable to request %@ when mediation configuration was for an interstitial.",
                               stringFromHVXAdSize(requested->adSize())));
    if (!isHVXAdSizeValid(requested->adSize()))
        return HVXRequestError::errorWithCode(
            kHVXErrorMediationInvalidAdSize, Foundation::format("Unable to request ad with invalid size: %@.",
                                                                stringFromHVXAdSize(requested->adSize())));
    if (HVXAdSizeIsStandard(requested->adSize()) && HVXAdSizeIsStandard(configured->adSize()) &&
        !HVXAdSizeEqualToSize(requested->adSize(), configured->adSize()))
        HVXMacros::pubLog(Foundation::format("Warning (banner size mismatch): Attempting to request %@ but "
                                             "mediation configuration was for %@.",
                                             stringFromHVXAdSize(requested->adSize()),
                                             stringFromHVXAdSize(configured->adSize())));
    return nullptr;
}

bool HVXMToHVXGlue::changeAdTypeTo(const std::shared_ptr<HVXAdType>& type)
{
    auto slot = this->slot();
    if ((slot && slot->adType() && slot->adType()->isInterstitial()) || (type && type->isInterstitial()))
        return false;
    return m_mediationManager->changeAdTypeTo(type);
}

void HVXMToHVXGlue::presentInterstitialFromRootViewController(
    const std::shared_ptr<UIKit::ViewController>& root)
{
    auto slot = this->slot();
    if (slot && slot->adType() && slot->adType()->isInterstitial())
        m_mediationManager->presentInterstitialFromRootViewController(root);
}

void HVXMToHVXGlue::cancel()
{
    m_cancelled = true;
    m_mediationManager->setDelegate({});
    m_mediationManager->cancel();
}

std::optional<std::string> HVXMToHVXGlue::receivedAdapterClassName() const
{
    auto received = m_mediationManager->receivedConnector();
    if (!received || !received->networkConfig())
        return std::nullopt;
    return received->networkConfig()->adapterClass();
}

// --- What the waterfall tells the slot.

std::shared_ptr<UIKit::ViewController> HVXMToHVXGlue::viewControllerForPresentingModalView()
{
    auto slot = this->slot();
    return slot ? slot->rootViewController() : nullptr;
}

void HVXMToHVXGlue::hvxmDidReceiveAd(const std::shared_ptr<UIKit::View>& view)
{
    auto slot = this->slot();
    if (!slot)
        return;
    slot->setViewForAdUsingView(view);
    slot->setState(HVXSlot::StateReady);
    slot->delegateManager()->didReceiveAd();
}

void HVXMToHVXGlue::hvxmDidReceiveInterstitial(const std::shared_ptr<Foundation::Object>& interstitial)
{
    m_mediatedInterstitial = interstitial;
    auto slot = this->slot();
    if (!slot)
        return;
    slot->setState(HVXSlot::StateReady);
    slot->delegateManager()->didReceiveAd();
}

void HVXMToHVXGlue::hvxmDidFailToReceiveAdWithError(const Foundation::ErrorPtr& error)
{
    auto slot = this->slot();
    if (!slot)
        return;
    slot->setState(HVXSlot::StateFailed);
    slot->delegateManager()->didFailToReceiveAdWithError(error);
}

void HVXMToHVXGlue::hvxmBannerAdRefreshFailedWithError(const Foundation::ErrorPtr& error)
{
    auto slot = this->slot();
    if (!slot)
        return;
    slot->mediatedAdNetworkAutoRefreshed();
    slot->delegateManager()->didFailToReceiveAdWithError(error);
}

void HVXMToHVXGlue::hvxmWillPresentFullScreenModal()
{
    Foundation::NotificationCenter::defaultCenter().post(WillPresentFullScreen);
    if (auto slot = this->slot())
        slot->delegateManager()->willPresentScreen();
}

void HVXMToHVXGlue::hvxmWillDismissFullScreenModal()
{
    if (auto slot = this->slot())
        slot->delegateManager()->willDismissScreen();
}

void HVXMToHVXGlue::hvxmDidDismissFullScreenModal()
{
    Foundation::NotificationCenter::defaultCenter().post(DidDismissFullScreen);
    if (auto slot = this->slot())
        slot->delegateManager()->didDismissScreen();
}

void HVXMToHVXGlue::hvxmWillPresentInterstitial()
{
    Foundation::NotificationCenter::defaultCenter().post(WillPresentFullScreen);
    if (auto slot = this->slot())
        slot->delegateManager()->willPresentScreen();
}

void HVXMToHVXGlue::hvxmWillDismissInterstitial()
{
    if (auto slot = this->slot())
        slot->delegateManager()->willDismissScreen();
}

void HVXMToHVXGlue::hvxmDidDismissInterstitial()
{
    Foundation::NotificationCenter::defaultCenter().post(DidDismissFullScreen);
    if (auto slot = this->slot())
        slot->delegateManager()->didDismissScreen();
}

void HVXMToHVXGlue::hvxmWillLeaveApplication()
{
    auto slot = this->slot();
    if (!slot)
        return;
    slot->delegateManager()->willLeaveApplication();
    slot->slotStats()->setClickBackgroundedApp();
}

// --- What the waterfall asks, from the slot's request and statistics.

namespace {

std::shared_ptr<HVXRequestPrivate> requestOf(const std::shared_ptr<HVXSlot>& slot)
{
    return slot ? slot->requestPrivate() : nullptr;
}

} // namespace

bool HVXMToHVXGlue::hvxmTestMode()
{
    auto request = requestOf(slot());
    return request && request->isATestDevice();
}

int32_t HVXMToHVXGlue::userGender()
{
    auto request = requestOf(slot());
    return request ? request->gender() : 0;
}

std::optional<Foundation::Date> HVXMToHVXGlue::userBirthday()
{
    auto request = requestOf(slot());
    return request ? request->birthday() : std::nullopt;
}

std::shared_ptr<HVXLocation> HVXMToHVXGlue::userLocation()
{
    auto request = requestOf(slot());
    return request ? request->location() : nullptr;
}

std::shared_ptr<std::vector<std::string>> HVXMToHVXGlue::userKeywords()
{
    auto request = requestOf(slot());
    return request ? request->keywords() : nullptr;
}

std::optional<bool> HVXMToHVXGlue::childDirectedTreatment()
{
    auto request = requestOf(slot());
    return request ? request->childDirectedTreatment() : std::nullopt;
}

std::shared_ptr<HVXAdNetworkExtras> HVXMToHVXGlue::networkExtrasFor(const std::string& className)
{
    auto request = requestOf(slot());
    return request ? request->adNetworkExtrasFor(className) : nullptr;
}

void HVXMToHVXGlue::startTimingAdapter()
{
    if (auto slot = this->slot())
        slot->slotStats()->startTimingAdapter();
}

void HVXMToHVXGlue::resetTimingAdapters()
{
    if (auto slot = this->slot())
        slot->slotStats()->resetTimingAdapters();
}

void HVXMToHVXGlue::endTimingAdapterWithExitCode(int32_t exitCode)
{
    if (auto slot = this->slot())
        slot->slotStats()->endTimingAdapterWithExitCode(exitCode);
}

std::optional<std::string> HVXMToHVXGlue::adapterDurationsParameter()
{
    auto slot = this->slot();
    return slot ? slot->slotStats()->adapterDurationsParameter() : std::nullopt;
}

std::optional<std::string> HVXMToHVXGlue::adapterExitCodesParameter()
{
    auto slot = this->slot();
    return slot ? slot->slotStats()->adapterExitCodesParameter() : std::nullopt;
}
