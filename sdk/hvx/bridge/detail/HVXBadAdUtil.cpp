#include "sdk/hvx/bridge/detail/HVXBadAdUtil.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLConnectionDelegate.h"
#include "sdk/hvx/HVXHosts.h"
#include "sdk/hvx/support/HVXMacros.h"
#include "sdk/hvx/support/HVXNetworkUtilities.h"

namespace {

// Follows redirects, keeps nothing in the cache and ignores the outcome.
class ReportIgnorer : public Foundation::URLConnectionDelegate {
public:
    Foundation::CachedURLResponsePtr willCacheResponse(const Foundation::URLConnectionPtr&,
                                                       const Foundation::CachedURLResponsePtr&) override
    {
        return nullptr;
    }
};

} // namespace

HVXBadAdUtil::HVXBadAdUtil() : m_ignorer(std::make_shared<ReportIgnorer>()) {}

HVXBadAdUtil::~HVXBadAdUtil()
{
    if (m_connection)
        m_connection->cancel();
}

std::shared_ptr<HVXBadAdUtil> HVXBadAdUtil::sharedInstance()
{
    static Foundation::NoDestructor<std::shared_ptr<HVXBadAdUtil>> s_util(std::make_shared<HVXBadAdUtil>());
    return *s_util;
}

Foundation::Data HVXBadAdUtil::jsonData(const std::optional<std::string>& debugText)
{
    Foundation::Value text = debugText ? Foundation::Value(*debugText) : Foundation::Value();
    return Foundation::Data::fromString(
        HVXMacros::jsonifyDictionary(Foundation::Dictionary{{"debugHeader", text}}).value_or(""));
}

std::optional<Foundation::URL> HVXBadAdUtil::badAdURL()
{
    std::string stored =
        Foundation::UserDefaults::standardUserDefaults()->stringForKey("bad_ad_report_path").value_or("");
    if (!stored.empty())
        return Foundation::URL::fromString(stored);
    return Foundation::URL::fromString(HVXHosts::current().reportOrigin + "/s/reportAd");
}

void HVXBadAdUtil::reportBadAd(const std::optional<std::string>& debugText)
{
    auto url = badAdURL();
    if (!url)
        return;
    auto request = Foundation::MutableURLRequest::create(*url);
    request->setHTTPMethod("POST");
    request->setBodyLimit(BodyLimit);
    request->setTotalTimeLimit(TotalTimeLimit);
    request->setValue("application/json", "Content-Type");
    if (auto agent = HVXNetworkUtilities::userAgentString())
        request->setValue(*agent, "User-Agent");
    request->setHTTPBody(jsonData(debugText));
    // The report in flight before this one goes on alone; nobody listens to it.
    m_connection = Foundation::URLConnection::create(request, m_ignorer);
}
