// One click-through being followed: the ad's address is loaded and its redirects followed
// until the load ends (the last address is reported to the ad as processed) or a redirect
// reaches the store's domain (the load is cancelled there and that address reported); a
// failed load is reported as not processed. An application or store address that is no web
// address is reported at once. The body is never kept: the load is bounded by BodyLimit and
// TotalTimeLimit. Lives until its connection ends (the connection keeps it).
//
//     auto follower = std::make_shared<ZorvelAdConnectionDelegate>();
//     auto connection = follower->openReferralURL(url, ad, ZorvelAdAction::ProcessRedirect, 0, 0);
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLConnectionDelegate.h"
#include "platform/services/StoreProductViewController.h"
#include "sdk/zorvelads/ZorvelAd.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ZorvelAdConnectionDelegate
    : public Foundation::Named<ZorvelAdConnectionDelegate, "ZorvelAdConnectionDelegate">,
      public Foundation::URLConnectionDelegate {
public:
    // The platform's store domain: a redirect whose address contains it ends the click-through.
    static constexpr const char* StoreDomain = StoreKit::Store.webHost;
    static constexpr uint64_t BodyLimit = 1024 * 1024;
    static constexpr std::chrono::seconds TotalTimeLimit{60};

    // openReferralURL:ad:adAction:eventOnStartLoad:eventOnFinishLoad: the started connection, or
    // nothing (an address reported at once, or one that cannot be loaded).
    Foundation::URLConnectionPtr openReferralURL(const std::string& url, const std::shared_ptr<ZorvelAd>& ad,
                                                 int32_t adAction, int32_t eventOnStartLoad,
                                                 int32_t eventOnFinishLoad);

    const std::optional<std::string>& lastURL() const { return m_lastURL; }
    const std::shared_ptr<ZorvelAd>& ad() const { return m_ad; }
    int32_t adAction() const { return m_adAction; }
    int32_t eventOnStartLoad() const { return m_eventOnStartLoad; }
    int32_t eventOnFinishLoad() const { return m_eventOnFinishLoad; }

    Foundation::URLRequestPtr willSendRequest(const Foundation::URLConnectionPtr& connection,
                                              const Foundation::URLRequestPtr& request,
                                              const Foundation::URLResponsePtr& redirectResponse) override;
    void didFinishLoading(const Foundation::URLConnectionPtr& connection) override;
    void didFailWithError(const Foundation::URLConnectionPtr& connection,
                          const Foundation::ErrorPtr& error) override;

private:
    std::string actionName() const;

    std::optional<std::string> m_lastURL;
    std::shared_ptr<ZorvelAd> m_ad;
    int32_t m_adAction = 0;
    int32_t m_eventOnStartLoad = 0;
    int32_t m_eventOnFinishLoad = 0;
};
