#include "sdk/hvx/requests/detail/HVXAd.h"

#include "sdk/hvx/requests/detail/HVXAdBanner.h"
#include "sdk/hvx/requests/detail/HVXAdInterstitial.h"
#include "sdk/hvx/requests/detail/HVXURL.h"
#include "sdk/hvx/support/HVXNumberUtilities.h"

namespace {

std::optional<std::string_view> textFor(const Foundation::Dictionary& dictionary, std::string_view key)
{
    if (const std::string* text = dictionary[key].asString())
        return *text;
    return std::nullopt;
}

HVXURLList urlListFor(const Foundation::Dictionary& dictionary, std::string_view key)
{
    std::vector<Foundation::URL> urls;
    for (const Foundation::Value& element : dictionary[key].array())
        if (const std::string* text = element.asString())
            if (auto url = Foundation::URL::fromString(*text))
                urls.push_back(*url);
    if (urls.empty())
        return std::nullopt;
    return urls;
}

// Inline HTML with its base URL when both are usable, else only the fetch URL.
void readContent(const Foundation::Dictionary& dictionary, const char* htmlKey, const char* baseKey,
                 const char* urlKey, std::optional<std::string>& html, std::optional<Foundation::URL>& base,
                 std::optional<Foundation::URL>& url)
{
    auto htmlText = textFor(dictionary, htmlKey);
    auto baseURL = HVXURL::URLWithString(textFor(dictionary, baseKey));
    if (htmlText && !htmlText->empty() && baseURL) {
        html = std::string(*htmlText);
        base = baseURL;
        return;
    }
    url = HVXURL::URLWithString(textFor(dictionary, urlKey));
}

} // namespace

std::shared_ptr<HVXAd> HVXAd::adWithDictionary(const Foundation::Dictionary& dictionary)
{
    return makeAdWithDictionary<HVXAd>(dictionary);
}

void HVXAd::readDictionary(const Foundation::Dictionary& dictionary)
{
    readContent(dictionary, "activation_overlay_html", "activation_overlay_base_url",
                "activation_overlay_url", m_activationOverlayHTML, m_activationOverlayBaseURL,
                m_activationOverlayURL);
    readContent(dictionary, "ad_html", "ad_base_url", "ad_url", m_adHTML, m_adBaseURL, m_adURL);
    m_impressionURLs = urlListFor(dictionary, "impression_urls");
    m_manualImpressionURLs = urlListFor(dictionary, "manual_impression_urls");
    m_clickURLs = urlListFor(dictionary, "click_urls");
    const Foundation::Value& disable = dictionary["disable_activation_and_scroll"];
    if (disable.isNumber())
        m_activationAndScrollEnabled = !disable.boolValue();
    auto sizeText = textFor(dictionary, "ad_size");
    m_size = HVXAdSizeFromCGSize(sizeText ? HVXAdSizeFromHeaderString(std::string(*sizeText)) : CGSize());
    auto orientationText = textFor(dictionary, "orientation");
    int32_t orientation = HVXSupportedOrientationsFromString(
        orientationText ? std::optional<std::string>(*orientationText) : std::nullopt);
    m_supportedOrientations = (orientation == 2 || orientation == 3) ? orientation : 1;
    if (auto debug = textFor(dictionary, "debug_dialog"))
        m_debugDialog = std::string(*debug);
}

void HVXAdBanner::readDictionary(const Foundation::Dictionary& dictionary)
{
    HVXAd::readDictionary(dictionary);
    if (dictionary["refresh_rate"].isNumber())
        m_refreshInterval = dictionary["refresh_rate"].doubleValue();
}

void HVXAdInterstitial::readDictionary(const Foundation::Dictionary& dictionary)
{
    HVXAd::readDictionary(dictionary);
    if (dictionary["interstitial_timeout"].isNumber())
        m_interstitialTimeout = dictionary["interstitial_timeout"].doubleValue();
}
