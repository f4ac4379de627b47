#include "sdk/hvx/mediation/HVXMConfig.h"

#include "platform/foundation/Format.h"
#include "sdk/hvx/HVXRequestError.h"
#include "sdk/hvx/requests/HVXAdType.h"
#include "sdk/hvx/support/HVXMacros.h"

namespace {

// A number's integer part, a string's leading decimal digits; nothing for other values.
std::optional<int64_t> integerSetting(const Foundation::Value* value)
{
    if (!value)
        return std::nullopt;
    if (value->isNumber() || value->isBool() || value->isString())
        return value->integerValue();
    return std::nullopt;
}

std::optional<Foundation::Array> arraySetting(const Foundation::Dictionary& settings, std::string_view key)
{
    const Foundation::Value* value = settings.find(key);
    if (!value || !value->isArray())
        return std::nullopt;
    return value->array();
}

} // namespace

HVXMConfig::HVXMConfig(std::string appKey)
    : m_appKey(std::move(appKey)), m_adType(HVXAdType::bannerAdTypeForSize(kHVXAdSizeInvalid))
{
}

std::shared_ptr<HVXMConfig> HVXMConfig::create(const std::string& appKey,
                                               const Foundation::Dictionary& dictionary,
                                               Foundation::ErrorPtr* error)
{
    auto config = std::make_shared<HVXMConfig>(appKey);
    if (!config->parseConfig(dictionary, error))
        return nullptr;
    return config;
}

void HVXMConfig::setRefreshInterval(double seconds)
{
    m_refreshInterval = seconds < 30000 ? seconds : 0;
}

std::shared_ptr<HVXAdType> HVXMConfig::adTypeFromString(const Foundation::Value& text)
{
    if (text.isString()) {
        const std::string& word = text.string();
        if (word == "banner")
            return HVXAdType::bannerAdTypeForSize(kHVXAdSizeBanner);
        if (word == "mrec")
            return HVXAdType::bannerAdTypeForSize(kHVXAdSizeMediumRectangle);
        if (word == "fullbanner")
            return HVXAdType::bannerAdTypeForSize(kHVXAdSizeFullBanner);
        if (word == "leaderboard")
            return HVXAdType::bannerAdTypeForSize(kHVXAdSizeLeaderboard);
        if (word == "skyscraper")
            return HVXAdType::bannerAdTypeForSize(kHVXAdSizeSkyscraper);
        if (word == "interstitial")
            return HVXAdType::interstitialAdType();
    }
    return HVXAdType::bannerAdTypeForSize(kHVXAdSizeInvalid);
}

std::shared_ptr<HVXAdType> HVXMConfig::peekAdTypeFromConfig(const Foundation::Dictionary& dictionary)
{
    return adTypeFromString(dictionary["ad_type"]);
}

bool HVXMConfig::parseSettingsConfig(const Foundation::Dictionary& settings, Foundation::ErrorPtr*)
{
    if (auto refresh = integerSetting(settings.find("refresh")))
        setRefreshInterval(double(*refresh));
    if (auto millis = integerSetting(settings.find("ad_network_timeout_millis")))
        m_adNetworkTimeout = double(*millis) / 1000.0;
    if (auto animation = integerSetting(settings.find("ad_transition_anim"));
        animation && *animation >= 0 && *animation <= 8)
        m_bannerAnimationType = int32_t(*animation);
    if (auto urls = arraySetting(settings, "imp_urls"))
        m_impressionURLs = std::move(urls);
    if (auto urls = arraySetting(settings, "click_urls"))
        m_clickURLs = std::move(urls);
    if (auto urls = arraySetting(settings, "nofill_urls"))
        m_noFillURLs = std::move(urls);
    return true;
}

bool HVXMConfig::parseConfig(const Foundation::Dictionary& dictionary, Foundation::ErrorPtr* error)
{
    m_adType = peekAdTypeFromConfig(dictionary);
    if (const Foundation::Value* settings = dictionary.find("settings"); settings && settings->isDictionary())
        parseSettingsConfig(settings->dictionary(), error);
    if (const Foundation::Value* qdata = dictionary.find("qdata"))
        m_qdata = *qdata;

    const Foundation::Value* networks = dictionary.find("ad_networks");
    if (!networks || !networks->isArray()) {
        if (error)
            *error = HVXRequestError::errorWithCode(kHVXErrorMediationDataError);
        return false;
    }
    if (size_t listed = networks->array().size(); listed > MaxAdNetworks) {
        std::string message = Foundation::format(
            "The Pexora Mediation response was invalid: it lists %zu ad networks, more than the %zu it may.",
            listed, MaxAdNetworks);
        HVXMacros::pubLog(message);
        if (error)
            *error = HVXRequestError::errorWithCode(kHVXErrorMediationDataError, message);
        return false;
    }
    for (const Foundation::Value& element : networks->array()) {
        if (!element.isDictionary())
            continue;
        Foundation::ErrorPtr entryError;
        auto entry = HVXMAdNetworkConfig::create(element.dictionary(), &entryError);
        if (entry)
            m_adNetworkConfigs.push_back(entry);
        if (!entryError)
            continue;
        if (entryError->code() == kHVXErrorMediationAdapterError) {
            HVXMacros::pubLog(Foundation::format("%@", entryError->localizedDescription()));
            continue;
        }
        if (error)
            *error = entryError;
        return false;
    }
    return true;
}

std::string HVXMConfig::description() const
{
    Foundation::Array entries;
    for (const auto& entry : m_adNetworkConfigs)
        entries.push_back(Foundation::Value(std::static_pointer_cast<Foundation::Object>(entry)));
    std::string settings = Foundation::format("qdata:%@ adTypeString:%@ refresh:%f transition:%ld", m_qdata,
                                              m_adType ? m_adType->description() : std::string("(null)"),
                                              m_refreshInterval, long(m_bannerAnimationType));
    return Foundation::format("%@:\n%@ ad_networks:%@", Foundation::Object::description(), settings,
                              Foundation::Value(std::move(entries)));
}
