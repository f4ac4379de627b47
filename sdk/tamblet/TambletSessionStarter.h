// The one session request of a process: posts the device document to
// "<server base>/api/v4/mobile_apps/<app>/sessions.json" and fills the session manager from the
// reply, whatever its status: the fetch links, the User-Agent of later requests, the install
// report and the SDK analytics' upload URL. A failed request or a reply that is no JSON object
// leaves the manager without links, so every fetch uses its fallback URL. The starter lives
// until its reply has been handled; its event group (init, then the session request's fetch
// event) then goes to the SDK's analytics.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "sdk/tamblet/TambletAnalyticsEventGroup.h"
#include "sdk/tamblet/TambletLinks.h"

#include <memory>
#include <optional>
#include <string>

class TambletSessionStarter : public Foundation::Named<TambletSessionStarter, "TambletSessionStarter"> {
public:
    static std::shared_ptr<TambletSessionStarter> initWithAppId(std::string appID);

    void start();
    std::string url() const;

    static std::shared_ptr<TambletLinks> tambletLinksFromArray(const Foundation::Array& links);
    static void regiterInstallWithUrlFromArray(const Foundation::Array& links);
    static std::optional<std::string> analyticsLinkFromDict(const Foundation::Value& reply);
    static std::optional<std::string> urlFromArray(const Foundation::Array& links, const std::string& rel);
    // The reply as read by the platform's JSON facility; nothing when it is no JSON.
    static std::optional<Foundation::Value> createDictionaryFrom(const Foundation::Data& data);

    const std::string& appID() const { return m_appID; }
    const std::shared_ptr<TambletAnalyticsEventGroupSession>& analyticsGroup() const
    {
        return m_analyticsGroup;
    }

private:
    void sessionReceived(const Foundation::Data& body);

    std::string m_appID;
    std::shared_ptr<TambletAnalyticsEventGroupSession> m_analyticsGroup;
};
