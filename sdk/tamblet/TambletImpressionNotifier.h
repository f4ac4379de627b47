// Reports that an ad was shown: posts the device document to the ad's impression link. A reply
// other than 200 or a failed request tries again while attempts remain; with the default of no
// retries, one impression is one request. The request keeps the notifier alive until answered.
//
//     auto notifier = std::make_shared<TambletImpressionNotifier>();
//     notifier->setUrl(model->impressionUrlString);
//     notifier->notify();
#pragma once

#include "platform/foundation/Object.h"
#include "sdk/tamblet/TambletDeviceInfo.h"

#include <optional>
#include <string>

class TambletImpressionNotifier
    : public Foundation::Named<TambletImpressionNotifier, "TambletImpressionNotifier"> {
public:
    void notify();

    const std::optional<std::string>& url() const { return m_url; }
    // A different link starts its attempts afresh.
    void setUrl(std::optional<std::string> url);
    unsigned retryAttempts() const { return m_retryAttempts; }
    void setRetryAttempts(unsigned attempts) { m_retryAttempts = attempts; }
    // The attempts made for the link so far.
    unsigned tries() const { return m_try; }

private:
    std::optional<std::string> m_url;
    unsigned m_retryAttempts = 0;
    unsigned m_try = 0;
    TambletDeviceInfo m_deviceInfo;
};
