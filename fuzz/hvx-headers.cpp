// The ad fetch's reading of the ad server's response headers on any bytes, taken as header lines
// ("Name: value", one per line): the fetcher's header vocabulary tells its slot only sane things
// (orientations 1 to 3, refresh intervals of 0 or more, sizes that are finite and not negative,
// URL lists that are absent or hold URLs without white space), the expiry of the same headers is
// a date or nothing, the white-space URL lists read alone hold URLs only, and the "WxH" size
// reader ends on any text.
#include "fuzz/FuzzSupport.h"

#include "platform/foundation/Sandbox.h"
#include "platform/foundation/String.h"
#include "sdk/hvx/requests/HVXAdFetcher.h"
#include "sdk/hvx/support/HVXNetworkUtilities.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void checkURLs(const std::optional<std::vector<Foundation::URL>>& urls)
{
    if (!urls)
        return;
    if (urls->empty())
        Fuzz::fail("an empty URL list instead of none");
    for (const Foundation::URL& url : *urls)
        if (url.absoluteString().empty() ||
            url.absoluteString().find_first_of(" \t\r\n") != std::string::npos)
            Fuzz::fail("a URL with white space or no text", url.absoluteString());
}

void checkSize(CGSize size)
{
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width < 0 || size.height < 0)
        Fuzz::fail("a size that is negative or not finite");
}

class Slot : public HVXAdFetcherDelegate {
public:
    void addClickTrackingURLs(const std::optional<std::vector<Foundation::URL>>& urls) override
    {
        checkURLs(urls);
    }
    void addTrackingURLs(const std::optional<std::vector<Foundation::URL>>& urls) override
    {
        checkURLs(urls);
    }
    void addManualTrackingURLs(const std::optional<std::vector<Foundation::URL>>& urls) override
    {
        checkURLs(urls);
    }
    void setRequestedOrientation(int32_t orientation) override
    {
        if (orientation < 1 || orientation > 3)
            Fuzz::fail("an orientation outside 1 to 3");
    }
    void setRefreshInterval(double seconds) override
    {
        if (!(seconds >= 0))
            Fuzz::fail("a refresh interval below 0 or not a number");
    }
    void setNewAdSize(CGSize size) override { checkSize(size); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fuzz::TemporaryFolder home;
    static bool once = [] {
        Foundation::Sandbox::setHomeDirectory(home.path().string());
        return true;
    }();
    (void)once;

    std::string bytes(reinterpret_cast<const char*>(data), size);
    Foundation::Dictionary headers;
    for (const std::string& line : Foundation::componentsSeparatedByString(bytes, "\n")) {
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        headers.set(Foundation::trim(line.substr(0, colon)),
                    Foundation::Value(Foundation::trim(line.substr(colon + 1))));
    }

    auto slot = std::make_shared<Slot>();
    auto fetcher = std::make_shared<HVXAdFetcher>();
    fetcher->setDelegate(slot);
    fetcher->processHTTPHeaders(headers);

    std::optional<Foundation::Date> expires = HVXNetworkUtilities::expirationDateFromHeaders(headers);
    if (expires && !std::isfinite(expires->timeIntervalSince1970()))
        Fuzz::fail("an expiry that is not finite");
    checkURLs(HVXNetworkUtilities::createArrayOfURLsfromHeader(bytes));
    (void)HVXAdSizeFromHeaderString(bytes);
    return 0;
}
