// One ad as the SDK knows it: where its HTML and its activation overlay come from (inline HTML
// with a base URL, or a URL to fetch), its tracking URLs, the served size, the allowed
// orientations and a debug text. The slot makes a bare one from the ad URL the core script
// built, or a full one from the dictionary a publisher passes under "_ad"; the fetcher
// completes it. URL lists are nothing rather than empty.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "sdk/hvx/HVXAdSize.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

using HVXURLList = std::optional<std::vector<Foundation::URL>>;

class HVXAd : public Foundation::Named<HVXAd, "HVXAd"> {
public:
    HVXAd() = default;
    // The ad of that dictionary (keys absent leave their fields empty).
    static std::shared_ptr<HVXAd> adWithDictionary(const Foundation::Dictionary& dictionary);

    bool isActivationAndScrollEnabled() const { return m_activationAndScrollEnabled; }
    void setActivationAndScrollEnabled(bool enabled) { m_activationAndScrollEnabled = enabled; }
    const std::optional<Foundation::URL>& adBaseURL() const { return m_adBaseURL; }
    void setAdBaseURL(std::optional<Foundation::URL> url) { m_adBaseURL = std::move(url); }
    const std::optional<std::string>& adHTML() const { return m_adHTML; }
    void setAdHTML(std::optional<std::string> html) { m_adHTML = std::move(html); }
    const std::optional<Foundation::URL>& adURL() const { return m_adURL; }
    void setAdURL(std::optional<Foundation::URL> url) { m_adURL = std::move(url); }
    const std::optional<Foundation::URL>& activationOverlayBaseURL() const
    {
        return m_activationOverlayBaseURL;
    }
    void setActivationOverlayBaseURL(std::optional<Foundation::URL> url)
    {
        m_activationOverlayBaseURL = std::move(url);
    }
    const std::optional<std::string>& activationOverlayHTML() const { return m_activationOverlayHTML; }
    void setActivationOverlayHTML(std::optional<std::string> html)
    {
        m_activationOverlayHTML = std::move(html);
    }
    const std::optional<Foundation::URL>& activationOverlayURL() const { return m_activationOverlayURL; }
    void setActivationOverlayURL(std::optional<Foundation::URL> url)
    {
        m_activationOverlayURL = std::move(url);
    }
    const HVXURLList& clickURLs() const { return m_clickURLs; }
    void setClickURLs(HVXURLList urls) { m_clickURLs = std::move(urls); }
    const HVXURLList& impressionURLs() const { return m_impressionURLs; }
    void setImpressionURLs(HVXURLList urls) { m_impressionURLs = std::move(urls); }
    const HVXURLList& manualImpressionURLs() const { return m_manualImpressionURLs; }
    void setManualImpressionURLs(HVXURLList urls) { m_manualImpressionURLs = std::move(urls); }
    // 1 any, 2 portrait, 3 landscape.
    int32_t supportedOrientations() const { return m_supportedOrientations; }
    void setSupportedOrientations(int32_t orientations) { m_supportedOrientations = orientations; }
    const std::optional<std::string>& debugDialog() const { return m_debugDialog; }
    void setDebugDialog(std::optional<std::string> text) { m_debugDialog = std::move(text); }
    HVXAdSize size() const { return m_size; }
    void setSize(HVXAdSize size) { m_size = size; }

protected:
    // Reads the keys every ad has; subclasses add theirs.
    virtual void readDictionary(const Foundation::Dictionary& dictionary);

private:
    bool m_activationAndScrollEnabled = true;
    std::optional<Foundation::URL> m_adBaseURL;
    std::optional<std::string> m_adHTML;
    std::optional<Foundation::URL> m_adURL;
    std::optional<Foundation::URL> m_activationOverlayBaseURL;
    std::optional<std::string> m_activationOverlayHTML;
    std::optional<Foundation::URL> m_activationOverlayURL;
    HVXURLList m_clickURLs;
    HVXURLList m_impressionURLs;
    HVXURLList m_manualImpressionURLs;
    int32_t m_supportedOrientations = 0;
    std::optional<std::string> m_debugDialog;
    HVXAdSize m_size;

    template <class T>
    friend std::shared_ptr<T> makeAdWithDictionary(const Foundation::Dictionary& dictionary);
};

// A new ad of class T read from the dictionary.
template <class T> std::shared_ptr<T> makeAdWithDictionary(const Foundation::Dictionary& dictionary)
{
    auto ad = std::make_shared<T>();
    static_cast<HVXAd&>(*ad).readDictionary(dictionary);
    return ad;
}
