// For the ad placement's tests: a fresh manager installed as the ad placement, the three ad SDKs
// pointed at one origin (a closed loopback port, or the demo server's TLS listener) with the
// network taken as reachable, settings documents stored as the application stores them, and
// the dates the manager keeps in the user defaults.
#pragma once

#include "screens/ads/ADSManager.h"

#include "app/AppDelegate.h"
#include "app/SettingsManager.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/NetworkReachability.h"
#include "platform/network/TrustSettings.h"
#include "sdk/cadrelle/CdHosts.h"
#include "sdk/hvx/HVXHosts.h"
#include "sdk/tamblet/TambletSessionManager.h"
#include "testing/HttpServer.h"

#include <memory>
#include <optional>
#include <string>

namespace AdsTesting {

// Every host of the three SDKs at the origin ("https://127.0.0.1:PORT").
inline void pointSdksAt(const std::string& origin)
{
    HVXHosts::set(HVXHosts::allAt(origin, ".127.0.0.1"));
    TambletSessionManager::setServerBase(origin);
    CdHosts::set(CdHosts::allAt(origin));
    SystemConfiguration::NetworkReachability::setOverride(
        SystemConfiguration::NetworkReachability::FlagsReachable);
}

inline void resetSdkHosts()
{
    HVXHosts::reset();
    TambletSessionManager::setServerBase(TambletSessionManager::DefaultServerBase);
    CdHosts::reset();
    SystemConfiguration::NetworkReachability::setOverride(std::nullopt);
    CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
}

// The manager, counting the SDKs' load callbacks it hears (each also goes on to the manager's own).
class ListeningManager : public ADSManager {
public:
    size_t told = 0;

    void tambletAdDidReceive() override { ++told, ADSManager::tambletAdDidReceive(); }
    void tambletAdDidFailWithError(const Foundation::ErrorPtr& error) override
    {
        ++told, ADSManager::tambletAdDidFailWithError(error);
    }
    void adViewDidReceiveAd(const std::shared_ptr<HVXBannerView>& view) override
    {
        ++told, ADSManager::adViewDidReceiveAd(view);
    }
    void adViewDidFailToReceiveAdWithError(const std::shared_ptr<HVXBannerView>& view,
                                           const Foundation::ErrorPtr& error) override
    {
        ++told, ADSManager::adViewDidFailToReceiveAdWithError(view, error);
    }
    void CdAdReceived() override { ++told, ADSManager::CdAdReceived(); }
    void CdAdFailed() override { ++told, ADSManager::CdAdFailed(); }
    void CdDefaultAdReceived() override { ++told, ADSManager::CdDefaultAdReceived(); }
};

// A new manager, installed.
inline std::shared_ptr<ListeningManager> installManager()
{
    auto manager = std::make_shared<ListeningManager>();
    AdPlacement::setSharedManager(manager);
    return manager;
}

// Stores the document as the settings handler does, which hands its ad settings to the placement.
inline void storeSettings(const Foundation::Dictionary& document)
{
    SettingsManager::storeSettings(document);
    SettingsManager().refreshAdsInfo();
}

inline std::shared_ptr<Foundation::UserDefaults> defaults()
{
    return Foundation::UserDefaults::standardUserDefaults();
}

inline void setDate(const char* key, double secondsSince1970)
{
    defaults()->setObject(Foundation::Value(Foundation::Date(secondsSince1970)), key);
}

// The date stored under the key, in seconds since 1970; nothing when none is.
inline std::optional<double> storedDate(const char* key)
{
    Foundation::Value value = defaults()->objectForKey(key);
    return value.isDate() ? std::optional<double>(value.date().timeIntervalSince1970()) : std::nullopt;
}

inline void setAdsRemoved(bool removed)
{
    defaults()->setBool(removed, kAdsRemovedKey);
}

} // namespace AdsTesting
