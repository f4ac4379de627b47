// One mediation response as the waterfall runs it: the ad type it was made for, its settings
// (refresh interval, per-network time-out, banner transition, the impression, click and
// no-fill ping templates), the server's opaque "qdata", and the "ad_networks" entries in
// response order, each bound to an adapter class of the process while it is read. The slot's
// ad unit id travels as the app key (the pings' "ad_loc").
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "sdk/hvx/mediation/detail/HVXMAdNetworkConfig.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HVXAdType;

class HVXMConfig : public Foundation::Named<HVXMConfig, "HVXMConfig"> {
public:
    // The most "ad_networks" entries an answer may list. An answer lists the networks to try
    // for one impression, each asked in turn for up to its time-out (10 s unless it says
    // otherwise): a handful in practice, a few dozen at the very most, since no one looks at a
    // slot for longer. An answer listing more is no real answer: it is refused as invalid (7)
    // before any entry is read, with one line in the publisher log.
    static constexpr size_t MaxAdNetworks = 64;

    explicit HVXMConfig(std::string appKey);

    // The parsed configuration, or nothing with the error (code 7, or an entry's error other
    // than 8) in `error` when the response is invalid. Entries with error 8 stay, adapterless,
    // and their message goes to the publisher log.
    static std::shared_ptr<HVXMConfig> create(const std::string& appKey,
                                              const Foundation::Dictionary& dictionary,
                                              Foundation::ErrorPtr* error = nullptr);

    bool parseConfig(const Foundation::Dictionary& dictionary, Foundation::ErrorPtr* error);
    // Always true; values of the wrong type leave their setting as it was.
    bool parseSettingsConfig(const Foundation::Dictionary& settings, Foundation::ErrorPtr* error);

    static std::shared_ptr<HVXAdType> peekAdTypeFromConfig(const Foundation::Dictionary& dictionary);
    // "banner", "mrec", "fullbanner", "leaderboard", "skyscraper", "interstitial"; anything else
    // (another type too) gives the banner type of kHVXAdSizeInvalid.
    static std::shared_ptr<HVXAdType> adTypeFromString(const Foundation::Value& text);

    const std::string& appKey() const { return m_appKey; }
    const std::shared_ptr<HVXAdType>& adType() const { return m_adType; }
    void setAdType(std::shared_ptr<HVXAdType> type) { m_adType = std::move(type); }
    double refreshInterval() const { return m_refreshInterval; }
    // 30000 seconds and above mean no refresh (stored as 0); negative values stay.
    void setRefreshInterval(double seconds);
    double adNetworkTimeout() const { return m_adNetworkTimeout; }
    void setAdNetworkTimeout(double seconds) { m_adNetworkTimeout = seconds; }
    int32_t bannerAnimationType() const { return m_bannerAnimationType; }
    const std::optional<Foundation::Array>& impressionURLs() const { return m_impressionURLs; }
    const std::optional<Foundation::Array>& clickURLs() const { return m_clickURLs; }
    const std::optional<Foundation::Array>& noFillURLs() const { return m_noFillURLs; }
    // Stored as the server sent it, whatever its type; null when absent.
    const Foundation::Value& qdata() const { return m_qdata; }
    const std::vector<std::shared_ptr<HVXMAdNetworkConfig>>& adNetworkConfigs() const
    {
        return m_adNetworkConfigs;
    }

    std::string description() const override;

private:
    std::string m_appKey;
    std::shared_ptr<HVXAdType> m_adType;
    double m_refreshInterval = 0;
    double m_adNetworkTimeout = 10.0;
    int32_t m_bannerAnimationType = 8;
    std::optional<Foundation::Array> m_impressionURLs;
    std::optional<Foundation::Array> m_clickURLs;
    std::optional<Foundation::Array> m_noFillURLs;
    Foundation::Value m_qdata;
    std::vector<std::shared_ptr<HVXMAdNetworkConfig>> m_adNetworkConfigs;
};
