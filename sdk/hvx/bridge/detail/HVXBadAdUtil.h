// Sends a report of a bad ad: a JSON POST {"debugHeader": <the ad's debug text or null>} to
// the stored "bad_ad_report_path", else to the report host's "/s/reportAd". Fire and forget:
// the outcome is not looked at; a new report replaces the one in flight as the one kept. The
// answer is bounded all the same (BodyLimit, TotalTimeLimit), so a service that never stops
// answering does not keep the transfer going.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Foundation {
class URLConnection;
class URLConnectionDelegate;
} // namespace Foundation

class HVXBadAdUtil : public Foundation::Named<HVXBadAdUtil, "HVXBadAdUtil"> {
public:
    // The report service answers an acknowledgement that nothing reads.
    static constexpr uint64_t BodyLimit = 64 * 1024;
    static constexpr std::chrono::seconds TotalTimeLimit{30};

    HVXBadAdUtil();
    ~HVXBadAdUtil() override;
    static std::shared_ptr<HVXBadAdUtil> sharedInstance();

    void reportBadAd(const std::optional<std::string>& debugText);
    // The UTF-8 JSON body for the debug text.
    static Foundation::Data jsonData(const std::optional<std::string>& debugText);
    static std::optional<Foundation::URL> badAdURL();
    std::shared_ptr<Foundation::URLConnection> urlConnection() const { return m_connection; }

private:
    std::shared_ptr<Foundation::URLConnectionDelegate> m_ignorer;
    std::shared_ptr<Foundation::URLConnection> m_connection;
};
